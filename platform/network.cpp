#include "platform/network.h"

#include "platform/runtime.h"

namespace pf {

namespace {
class NoNetwork : public Network {
 public:
  explicit NoNetwork(Runtime& rt) : rt_(rt) {}
  void request(const std::string&, NetworkListener fn) override { fail(std::move(fn)); }
  void download(const std::string&, const std::string&, NetworkListener fn) override { fail(std::move(fn)); }
  bool tcpConnect(const std::string&, int, int) override { return false; }
  int pending() const override { return 0; }

 private:
  void fail(NetworkListener fn) {
    rt_.post([fn = std::move(fn)] {
      if (fn) fn(NetworkEvent{true, -1, {}});
    });
  }
  Runtime& rt_;
};
}  // namespace

std::unique_ptr<Network> makeNetwork(Runtime& rt) { return std::make_unique<NoNetwork>(rt); }

}  // namespace pf
