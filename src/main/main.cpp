#include "main/game.h"

int main() {
    Game game{};
    if (startGame(game) != 0) return -1;
    while (runLoopPass(game)) {
    }
    endGame();
    return 0;
}
