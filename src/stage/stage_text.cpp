#include "stage/stage_text.h"

#include <algorithm>
#include <cstdio>

#include "stage/stage_rows.h"
#include "text/shown_name.h"
#include "text/utf8.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Characters that take no room or look like a plain space: named by their
// code point alone, since quoting them would show nothing.
bool isInvisible(char32_t codePoint) {
    return text::isControlCharacter(codePoint) || codePoint == 0xA0 || codePoint == 0xAD ||
           (codePoint >= 0x2000 && codePoint <= 0x206F) || codePoint == 0x3000 ||
           codePoint == 0xFEFF;
}

// A character of a row that is no tile, named so that a person can find
// it: a printable ASCII one as itself in quotes, any other ASCII byte, and
// any byte that is not UTF-8, by its value (as describeCharacter() names
// them), and any other character by its code point, after itself in quotes
// where it shows as something.
std::string nameOfCharacter(const text::Utf8Character& character, std::string_view bytes) {
    const auto codePoint = static_cast<unsigned>(character.codePoint);
    if (!character.wellFormed || codePoint < 0x80) return describeCharacter(bytes[0]);
    if (codePoint == 0xFEFF) return "a byte-order mark (U+FEFF)";
    char name[32];
    if (isInvisible(character.codePoint)) {
        std::snprintf(name, sizeof name, "U+%04X", codePoint);
        return name;
    }
    std::snprintf(name, sizeof name, " (U+%04X)", codePoint);
    return "'" + std::string(bytes) + "'" + name;
}

std::string counted(long count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

// The characters of `line`, as an editor counts them: a byte that is not
// UTF-8 counts as one.
long countCharacters(std::string_view line) {
    long characters = 0;
    for (std::size_t at = 0; at < line.size(); at += text::firstCharacter(line.substr(at)).length) {
        ++characters;
    }
    return characters;
}

// The first character that is no tile letter, up to the one just past a
// full row, else a length other than 140; columns and lengths count
// characters, as an editor shows the line. Every character before the one
// named is a one-byte letter, so its column is its byte's. True when the
// row is 140 letters.
bool checkRow(std::string_view line, long lineNumber, StageTextRead& read) {
    std::size_t at = 0;
    const std::size_t lettersToCheck = std::min<std::size_t>(line.size(), kStageColumns + 1);
    while (at < lettersToCheck && tileCodeOfLetter(line[at]) >= 0) ++at;
    if (at == line.size() && line.size() == static_cast<std::size_t>(kStageColumns)) return true;
    read.line = lineNumber;
    if (at < lettersToCheck) {
        const text::Utf8Character character = text::firstCharacter(line.substr(at));
        read.column = static_cast<int>(at + 1);
        read.problem =
            nameOfCharacter(character, line.substr(at, character.length)) + " is not a tile";
        return false;
    }
    // Longer rows may hold anything past the first 141 letters.
    const bool allLetters = std::all_of(line.begin(), line.end(),
                                        [](char letter) { return tileCodeOfLetter(letter) >= 0; });
    const long length = countCharacters(line);
    read.problem = allLetters ? counted(length, " tile", " tiles") + ", a row has " +
                                    std::to_string(kStageColumns)
                              : counted(length, " character", " characters") + ", a row has " +
                                    std::to_string(kStageColumns) + " tiles";
    return false;
}

}  // namespace

std::string describeCharacter(char character) {
    const auto byte = static_cast<unsigned char>(character);
    char text[16];
    if (byte >= 0x21 && byte <= 0x7e) {
        std::snprintf(text, sizeof text, "'%c'", character);
    } else {
        std::snprintf(text, sizeof text, "byte 0x%02x", byte);
    }
    return text;
}

StageTextRead readStageText(std::string_view text) {
    StageTextRead read;
    if (text.size() > kMaxStageTextBytes) {
        read.problem = "too large: " + std::to_string(text.size()) +
                       " bytes, a stage file has at most " + std::to_string(kMaxStageTextBytes);
        return read;
    }
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    int rows = 0;
    long lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.front() == ';') {
            read.comments.emplace_back(line.substr(1));
            continue;
        }

        // Rows past the 15th are only counted: the count is the message.
        if (rows < kStageRows) {
            if (!checkRow(line, lineNumber, read)) return read;
            readStageRow(line, rows, read.map);
        }
        ++rows;
    }
    if (rows != kStageRows) {
        read.problem =
            counted(rows, " row", " rows") + ", a stage has " + std::to_string(kStageRows);
    }
    return read;
}

std::string stageText(const StageMap& map) {
    std::string text;
    for (int row = 0; row < kStageRows; ++row) {
        for (int stageColumn = 0; stageColumn < kStageColumns; ++stageColumn) {
            const int cell =
                cellIndex(stageColumn / kScreenColumns, row, stageColumn % kScreenColumns);
            const char letter = letterOfTileCode(map[cell]);
            text += letter == '\0' ? '?' : letter;
        }
        text += '\n';
    }
    return text;
}

std::string describeStageFault(std::string_view path, const StageTextRead& read) {
    std::string place = text::shownName(path);
    if (read.line != 0) place += ":" + std::to_string(read.line);
    if (read.column != 0) place += ":" + std::to_string(read.column);
    return place + ": " + read.problem;
}
