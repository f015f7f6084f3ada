// The exchange's list as the game draws it: its font, its white on black,
// the chosen row marked as the title page marks the chosen stage.
#pragma once

struct ExchangeClient;

void drawExchangeScreen(const ExchangeClient& client);
