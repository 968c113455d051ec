// Plays a list of games over several worker processes (each game builds its own headless
// game, so workers share nothing but the list) and hands every result back in the calling
// process as it comes in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/balance/session.h"

namespace balance {

// One result on one text line, and back.
std::string encode(const GameResult& r);
bool decode(const std::string& line, GameResult& r);

// Runs every setup; `done` is called in this process with the setup's index and its result.
// workers <= 1 plays them here, one after the other.
void runall(const std::vector<GameSetup>& setups, int workers,
            const std::function<void(std::size_t, const GameResult&)>& done);

}  // namespace balance
