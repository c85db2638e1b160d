#include "shell/program_flow.h"

#include "shell/key_test.h"

namespace rvx {

// Until the start-up and the top-level cycle are written, the program opens on the key test.
void runGame(Game& game) { runKeyTest(game.kit); }

}  // namespace rvx
