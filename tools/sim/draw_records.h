// What the game drew in one loop pass as plain text lines, so that other
// programs can compare the picture pass by pass as they compare the state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// The draw calls recorded by the headless platform since its records were
// last cleared, in call order, one line each ending in '\n':
//   `image X Y NAME` for an image whose 32 x 32 box meets the screen, NAME
//                    being the file the image was loaded from;
//   `ghost X Y NAME` the same for an image drawn half transparent;
//   `text X Y SIZE STRING` for every text, SIZE the font size in force.
// Nothing else the game calls leaves a line.
std::string drawRecords();

// zlib's CRC-32 of `records`, the trace's `draws` column.
std::uint32_t drawRecordsCrc(std::string_view records);

}  // namespace sim
