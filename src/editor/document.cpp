/*
 * Turns the text of a stage file into a Document and back. documentOfText splits the text into
 * lines that each keep their own line end, and numbers those that hold tiles. linesToWrite copies
 * the lines, fills the numbered ones from the map and brings the title, author and proof comments
 * up to date, and documentText joins the result. The tile letters are not interpreted on reading:
 * the caller passes the map that goes with the text.
 */
#include "editor/document.h"

#include <algorithm>

#include "stage/stage_rows.h"
#include "stage/tiles.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::size_t kLegendWidth = 80;

// The letter legend of a new file, as the shipped example stage has it:
// each tile's letter and name, in code order, in comment lines of at most
// 80 characters, the ';' included.
std::vector<std::string> legendLines() {
    // The empty second string is where the first entries go, so that none is appended to the
    // heading.
    std::vector<std::string> lines = {"15 rows of 140 tiles, top row first. Letters:", ""};
    for (const Tile& tile : kTiles) {
        if (tile.letter == '\0') continue;
        const std::string entry = std::string("  ") + tile.letter + " " + tile.name;
        // The 1 counts the ';' that newDocument puts in front. A line of 75 characters still takes
        // an entry of 4, making exactly 80; an entry of 5 would make 81 and starts a new line.
        if (1 + lines.back().size() + entry.size() > kLegendWidth) lines.emplace_back();
        lines.back() += entry;
    }
    return lines;
}

std::string rowLetters(const StageMap& map, int row) {
    std::string letters;
    for (int stageColumn = 0; stageColumn < kStageColumns; ++stageColumn) {
        const char letter = letterOfTileCode(
            map[cellIndex(stageColumn / kScreenColumns, row, stageColumn % kScreenColumns)]);
        // A code without a letter is written as an empty tile. Leaving it out would shift the rest
        // of the row one column to the left.
        letters += letter == '\0' ? letterOfTileCode(Empty) : letter;
    }
    return letters;
}

// The value of a comment line that starts with `label`, without the blanks
// around it; false when the line says something else.
bool commentValue(const FileLine& line, std::string_view label, std::string& value) {
    // The label must follow the ';' directly: ";clear check: a" matches the proof label with the
    // value "a", while "; clear check: a" does not.
    if (line.row >= 0 || !line.text.starts_with(';')) return false;
    std::string_view rest = std::string_view(line.text).substr(1);
    if (!rest.starts_with(label)) return false;
    rest.remove_prefix(label.size());
    const std::size_t first = rest.find_first_not_of(' ');
    const std::size_t last = rest.find_last_not_of(' ');
    // A label with nothing but blanks after it still counts as found, with an empty value.
    value =
        first == std::string_view::npos ? "" : std::string(rest.substr(first, last - first + 1));
    return true;
}

// The first line with `label`, or lines.size().
std::size_t findComment(const std::vector<FileLine>& lines, std::string_view label,
                        std::string& value) {
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (commentValue(lines[index], label, value)) return index;
    }
    return lines.size();
}

// Makes the line with `label` say `value`: the line as it stands while it
// already does, so that a file's own spelling of it is kept.
void setComment(std::vector<FileLine>& lines, std::string_view label, const std::string& value,
                std::size_t insertAt, const std::string& lineEnd) {
    std::string current;
    const std::size_t at = findComment(lines, label, current);
    const std::string text = ";" + std::string(label) + " " + value;
    // Only the first line with the label is changed or removed; a later one with the same label
    // stays as it is.
    if (at < lines.size()) {
        if (value.empty()) {
            lines.erase(lines.begin() + static_cast<long>(at));
        } else if (current != value) {
            lines[at].text = text;
        }
    } else if (!value.empty()) {
        lines.insert(lines.begin() + static_cast<long>(std::min(insertAt, lines.size())),
                     FileLine{-1, text, lineEnd});
    }
}

}  // namespace

StageMap emptyStageWithFloor() {
    StageMap map;
    map.fill(Empty);
    for (int stageColumn = 0; stageColumn < kStageColumns; ++stageColumn) {
        map[cellIndex(stageColumn / kScreenColumns, kStageRows - 1, stageColumn % kScreenColumns)] =
            Block;
    }
    return map;
}

Document newDocument(std::string path, const StageMap& map) {
    Document document;
    document.path = std::move(path);
    document.map = map;
    // onDisk keeps its default of false too, as there are no file bytes to compare with yet.
    document.written = false;
    for (const std::string& legend : legendLines()) {
        document.lines.push_back({-1, ";" + legend, "\n"});
    }
    // The text stays empty here, since linesToWrite makes it from the map by the row number.
    for (int row = 0; row < kStageRows; ++row) document.lines.push_back({row, "", "\n"});
    return document;
}

Document documentOfText(std::string path, std::string_view text, const StageMap& map) {
    Document document;
    document.path = std::move(path);
    document.map = map;
    document.onDisk = true;
    // Taken before the byte-order mark is cut off below, so that it holds the whole file.
    document.diskText = text;
    document.byteOrderMark = text.starts_with(kByteOrderMark);
    if (document.byteOrderMark) text.remove_prefix(kByteOrderMark.size());
    int rows = 0;
    // A final line end adds no extra line: "a\n" gives one line, and "a\nb" gives two, the second
    // with an empty end.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        FileLine line;
        line.text = std::string(text.substr(0, end));
        line.end = end == std::string_view::npos ? "" : "\n";
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only the '\n' was cut off above, so a '\r' before it is still in the text and has to
        // move to the line end, or it would count as part of a row or a comment value.
        if (line.text.ends_with('\r')) {
            line.text.pop_back();
            line.end.insert(0, "\r");
        }
        // Rows are numbered from 0 in file order, passing over comments and empty lines. Nothing
        // here stops the count at 14, so the text must already have been accepted as a stage.
        if (!line.text.empty() && line.text.front() != ';') line.row = rows++;
        document.lines.push_back(std::move(line));
    }
    if (!document.lines.empty() && document.lines.front().end == "\r\n") document.lineEnd = "\r\n";
    findComment(document.lines, kTitleComment, document.title);
    findComment(document.lines, kAuthorComment, document.author);
    findComment(document.lines, kProofComment, document.proof);
    return document;
}

std::vector<FileLine> linesToWrite(const Document& document) {
    std::vector<FileLine> lines = document.lines;
    for (FileLine& line : lines) {
        if (line.row >= 0) line.text = rowLetters(document.map, line.row);
    }
    // The names go to the top in a fixed order, each added line placed after the one before it. A
    // file with none of the three gets the title at 0, the author at 1 and the proof at 2. The
    // positions are looked up again after each change, as a line may have been added or removed.
    setComment(lines, kTitleComment, document.title, 0, document.lineEnd);
    std::string title;
    const std::size_t titleAt = findComment(lines, kTitleComment, title);
    setComment(lines, kAuthorComment, document.author, titleAt == lines.size() ? 0 : titleAt + 1,
               document.lineEnd);
    std::string author;
    const std::size_t authorAt = findComment(lines, kAuthorComment, author);
    // After the author if there is one, else after the title, else at the top of the file.
    const std::size_t namesEnd = authorAt < lines.size()  ? authorAt + 1
                                 : titleAt < lines.size() ? titleAt + 1
                                                          : 0;
    setComment(lines, kProofComment, document.proof, namesEnd, document.lineEnd);
    return lines;
}

std::string documentText(const Document& document) {
    std::string text = document.byteOrderMark ? std::string(kByteOrderMark) : "";
    for (const FileLine& line : linesToWrite(document)) text += line.text + line.end;
    return text;
}
