#include "stage/stage_text.h"

#include <cstdio>

#include "stage/stage_rows.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string counted(long count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

void noteRowFault(const RowFault& fault, std::string_view letters, long lineNumber,
                  StageTextRead& read) {
    read.line = lineNumber;
    if (fault.kind == RowFault::WrongLength) {
        read.problem = counted(fault.column, " tile", " tiles") + ", a row has " +
                       std::to_string(kStageColumns);
        return;
    }
    read.column = fault.column + 1;
    read.problem = describeCharacter(letters[fault.column]) + " is not a tile";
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
            const RowFault fault = readStageRow(line, rows, read.map);
            if (fault.kind != RowFault::None) {
                noteRowFault(fault, line, lineNumber, read);
                return read;
            }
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
    std::string place(path);
    if (read.line != 0) place += ":" + std::to_string(read.line);
    if (read.column != 0) place += ":" + std::to_string(read.column);
    return place + ": " + read.problem;
}
