/*
 * Packs a stage and its comment lines into a short text for a link, and unpacks such a text again.
 * After one version character comes base64url of the notes' length, the notes, the tiles as runs
 * along whole rows, and a three-byte check. Writer and reader must agree on each of these parts,
 * so a change to one needs the matching change in the other. Reading goes from finding the text in
 * the link, through decoding its characters, to checking the bytes, and a failure at any point is
 * reported in the result's `problem`.
 */
#include "stage/stage_link.h"

#include <algorithm>
#include <cstdint>

#include "stage/stage_rows.h"

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kBlanks = " \t\r\n";
constexpr int kShortRunMost = 16;
constexpr int kLongRunMost = 256;
// A byte below 0xE0 is a short run, 16 * code + count - 1; from 0xE0 up it is a long run's code,
// with count - 1 in the next byte. Short runs therefore only work for codes up to 13: code 14
// would start at 224, which is 0xE0 itself.
constexpr int kLongRunByte = 0xE0;
constexpr int kCheckBytes = 3;

constexpr int sextetOf(char character) {
    const std::size_t at = kAlphabet.find(character);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The 32-bit FNV-1a hash, of which links carry the low 24 bits. It catches accidental changes and
// proves nothing about who made the link.
std::uint32_t fnv1a(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

// Counts tiles along full stage rows, while the map is indexed by screen, row and column. With 140
// columns, tile 145 is row 1, stage column 5.
int tileAt(const StageMap& map, int tile) {
    const int row = tile / kStageColumns;
    const int stageColumn = tile % kStageColumns;
    return map[cellIndex(stageColumn / kScreenColumns, row, stageColumn % kScreenColumns)];
}

// 260 tiles of code 2 become 0xE2 0xFF for the first 256 and 0x23 for the other 4. A count of 0
// writes nothing, which the writer relies on for its first, empty run.
void appendRun(std::string& bytes, int code, int count) {
    while (count > kShortRunMost) {
        const int taken = std::min(count, kLongRunMost);
        bytes += static_cast<char>(kLongRunByte + code);
        bytes += static_cast<char>(taken - 1);
        count -= taken;
    }
    if (count > 0) bytes += static_cast<char>(kShortRunMost * code + count - 1);
}

std::string base64url(std::string_view bytes) {
    std::string text;
    unsigned bits = 0;
    int held = 0;
    for (char byte : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(byte);
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += kAlphabet[(bits >> held) & 63];
        }
    }
    // The last 2 or 4 bits are filled up with zeros on the right, without '=' signs: the single
    // byte 0xFF becomes "_w".
    if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63];
    return text;
}

// The bytes of a link's text past its version, read front to back; every
// read past the end says so instead of inventing a byte.
struct ByteReader {
    std::string_view bytes;
    std::size_t at = 0;

    bool next(int& byte) {
        if (at >= bytes.size()) return false;
        byte = static_cast<unsigned char>(bytes[at++]);
        return true;
    }
};

constexpr const char* kCutShort = "cut short: the text ends before the stage does";

// Fills `read` from the decoded bytes, or says what is wrong with them.
std::string readLinkBytes(std::string_view bytes, StageTextRead& read) {
    ByteReader reader{bytes};
    std::size_t notesLength = 0;
    // Seven bits a byte, low bits first, the top bit saying that more follow: 0xC8 0x01 is 72 +
    // 128 = 200. A fourth byte is refused, which also keeps the shift small.
    for (int shift = 0;; shift += 7) {
        int byte = 0;
        if (!reader.next(byte)) return kCutShort;
        if (shift > 14) return "damaged: the length of its notes is too long to be one";
        notesLength |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) break;
    }
    if (notesLength > kMaxStageTextBytes) {
        return "damaged: notes of " + std::to_string(notesLength) + " bytes, at most " +
               std::to_string(kMaxStageTextBytes) + " travel";
    }
    if (bytes.size() - reader.at < notesLength) return kCutShort;
    std::string_view notes = bytes.substr(reader.at, notesLength);
    reader.at += notesLength;
    // The loop below counts on this: with a final line end, each find succeeds and `end + 1` stays
    // within the notes.
    if (!notes.empty() && notes.back() != '\n') return "damaged: its notes do not end a line";
    while (!notes.empty()) {
        const std::size_t end = notes.find('\n');
        read.comments.emplace_back(notes.substr(0, end));
        notes.remove_prefix(end + 1);
    }

    for (int tile = 0; tile < kStageCells;) {
        int byte = 0;
        if (!reader.next(byte)) return kCutShort;
        int code = byte / kShortRunMost;
        int count = byte % kShortRunMost + 1;
        if (byte >= kLongRunByte) {
            code = byte - kLongRunByte;
            // Replaces the count taken from the low bits: 0xE2 0x2B is code 2 and 43 + 1 = 44
            // tiles.
            if (!reader.next(count)) return kCutShort;
            ++count;
        }
        if (letterOfTileCode(code) == '\0') return "damaged: a run of a tile that does not exist";
        // Checked before writing, so the loop below cannot index past the map.
        if (count > kStageCells - tile) return "damaged: a run of tiles goes past the last tile";
        for (const int end = tile + count; tile < end; ++tile) {
            const int stageColumn = tile % kStageColumns;
            read.map[cellIndex(stageColumn / kScreenColumns, tile / kStageColumns,
                               stageColumn % kScreenColumns)] = code;
        }
    }

    // The check covers the notes' length, the notes and the runs, but not the version character,
    // which never reaches these bytes.
    const std::size_t checked = reader.at;
    std::uint32_t check = 0;
    for (int index = 0; index < kCheckBytes; ++index) {
        int byte = 0;
        if (!reader.next(byte)) return kCutShort;
        check = check << 8 | static_cast<std::uint32_t>(byte);
    }
    if (reader.at != bytes.size()) return "damaged: more characters than the stage needs";
    if (check != (fnv1a(bytes.substr(0, checked)) & 0xffffffu)) {
        return "damaged: its check does not match (a character was changed)";
    }
    return "";
}

// The text alone, from a whole link or the text itself.
bool findText(std::string_view link, std::string_view& text, std::string& problem) {
    const bool marked = link.find(kStageLinkMark) != std::string_view::npos;
    text = stageLinkTextOf(link);
    if (text.empty()) {
        problem = marked ? "empty: no text after '" + std::string(kStageLinkMark) + "'" : "empty";
        return false;
    }
    // A web address without the mark gets a message of its own here, instead of a complaint about
    // its first odd character later.
    if (!marked &&
        (text.find('#') != std::string_view::npos || text.find("://") != std::string_view::npos)) {
        problem = "not a stage link: no '" + std::string(kStageLinkMark) + "' in it";
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> linkNotes(const std::vector<std::string>& comments) {
    std::vector<std::string> notes;
    for (const std::string& comment : comments) {
        if (comment.starts_with(kTitleComment) || comment.starts_with(kAuthorComment)) {
            notes.push_back(comment);
        }
    }
    return notes;
}

std::string stageLinkText(const StageMap& map, const std::vector<std::string>& comments) {
    std::string notes;
    // A line end closes each comment, so a comment must not contain one: it would come back as
    // two.
    for (const std::string& comment : comments) notes += comment + '\n';
    std::string bytes;
    // Testing for empty `bytes` makes a length of 0 still write its one byte, which the reader
    // expects.
    for (std::size_t length = notes.size(); bytes.empty() || length != 0; length >>= 7) {
        bytes += static_cast<char>((length & 0x7f) | (length > 0x7f ? 0x80 : 0));
    }
    bytes += notes;

    int runCode = -1;
    int runLength = 0;
    for (int tile = 0; tile < kStageCells; ++tile) {
        int code = tileAt(map, tile);
        // The reader refuses codes that have no letter, so they travel as empty tiles.
        if (letterOfTileCode(code) == '\0') code = Empty;
        if (code != runCode) {
            appendRun(bytes, runCode, runLength);
            runCode = code;
            runLength = 0;
        }
        ++runLength;
    }
    // The loop writes a run only when the code changes, so the last one is still pending here.
    appendRun(bytes, runCode, runLength);

    const std::uint32_t check = fnv1a(bytes);
    // The low 24 bits, highest byte first, as readLinkBytes puts them together.
    for (int shift = 16; shift >= 0; shift -= 8) bytes += static_cast<char>(check >> shift);
    return kStageLinkVersion + base64url(bytes);
}

// The result is a view into `link`, so it lasts only as long as the caller's text. Blanks go
// first, then everything up to and including the mark; a bare text comes back unchanged.
std::string_view stageLinkTextOf(std::string_view link) {
    const std::size_t first = link.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    link = link.substr(first, link.find_last_not_of(kBlanks) - first + 1);
    if (const std::size_t mark = link.find(kStageLinkMark); mark != std::string_view::npos) {
        link.remove_prefix(mark + kStageLinkMark.size());
    }
    return link;
}

StageTextRead readStageLink(std::string_view link) {
    StageTextRead read;
    std::string_view text;
    if (!findText(link, text, read.problem)) return read;
    if (text.front() != kStageLinkVersion) {
        // findText has ruled out an empty text. A character of the alphabet is reported as another
        // version, anything else as no version at all.
        read.problem = sextetOf(text.front()) >= 0
                           ? "version " + describeCharacter(text.front()) +
                                 ", this game reads version " + kStageLinkVersion
                           : describeCharacter(text.front()) + " is no version of a stage link";
        return read;
    }
    std::string bytes;
    unsigned bits = 0;
    int held = 0;
    for (std::size_t index = 1; index < text.size(); ++index) {
        const int sextet = sextetOf(text[index]);
        if (sextet < 0) {
            read.problem = describeCharacter(text[index]) + " at character " +
                           std::to_string(index + 1) +
                           " is not part of a stage link (A-Z a-z 0-9 - _)";
            return read;
        }
        // At most 6 bits wait here before 6 more arrive, so 12 bits hold everything still needed.
        bits = (bits << 6 | static_cast<unsigned>(sextet)) & 0xfff;
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>(bits >> held);
        }
    }
    read.problem = readLinkBytes(bytes, read);
    // Bits left over are the padding of the last byte: never a whole one,
    // and zero as written.
    if (read.problem.empty() && (held >= 6 || (bits & ((1u << held) - 1)) != 0)) {
        read.problem = "damaged: more characters than the stage needs";
    }
    // Decoding may have filled part of the map and comments before failing; they are emptied so
    // that a half-read stage is not mistaken for a whole one.
    if (!read.problem.empty()) {
        read.map = StageMap{};
        read.comments.clear();
    }
    return read;
}
