/*
 * Matches what a user types against names by their characters, full pinyin, pinyin initials or any
 * mix, using a generated table of characters, reading sets and syllable spellings. setNames
 * flattens every prepared name into one array of units, each holding a character, its reading set
 * and whether it may be skipped. match runs a memoised search over one name's units, and find
 * sorts the names into exact, start and inside groups. readingsInName separately gives one reading
 * per character, preferring listed multi-character words.
 */
#include "store/Pinyin.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>

#include "PinyinTable.inc"

namespace store {

namespace {

// This is a binary search, so the characters table must be sorted; a character not in it gets
// noReadings (0xFFFF).
std::uint16_t readingsOf(char32_t character) {
    const auto* begin = std::begin(pinyin_table::characters);
    const auto* end = std::end(pinyin_table::characters);
    const auto* found = std::lower_bound(begin, end, character);
    if (found == end || *found != character)
        return 0xFFFF;
    return pinyin_table::characterSets[found - begin];
}

// The syllables of set `set`: a count, then that many syllable numbers.
const std::uint16_t* setBegin(std::uint16_t set) {
    return pinyin_table::sets + pinyin_table::setStarts[set] + 1;
}
const std::uint16_t* setEnd(std::uint16_t set) {
    return setBegin(set) + pinyin_table::sets[pinyin_table::setStarts[set]];
}

// Typing "u" for ü is what most people do when they do not know the "v" convention.
bool letterMatches(char syllableLetter, char32_t typed) {
    return static_cast<char32_t>(syllableLetter) == typed || (syllableLetter == 'v' && typed == U'u');
}

bool isSkippable(char32_t character) {
    return QChar::isPunct(character) || QChar::isSymbol(character);
}

} // namespace

QStringList pinyinReadings(char32_t character) {
    QStringList readings;
    const std::uint16_t set = readingsOf(character);
    if (set == 0xFFFF)
        return readings;
    for (const std::uint16_t* syllable = setBegin(set); syllable != setEnd(set); ++syllable)
        readings.append(QString::fromLatin1(pinyin_table::syllables[*syllable]));
    return readings;
}

std::uint64_t readingsFingerprint() {
    return pinyin_table::fingerprint;
}

namespace {

// The words read otherwise, by their characters; the longest is tried first.
struct WordReadings {
    std::map<std::u32string, QStringList> readings;
    qsizetype longest = 0;
};

const WordReadings& wordReadings() {
    static const WordReadings table = [] {
        WordReadings made;
        // Entries come in pairs: the word in UTF-8, then its readings separated by spaces. An
        // unpaired last entry is ignored.
        for (std::size_t i = 0; i + 1 < std::size(pinyin_table::words); i += 2) {
            const std::u32string word = QString::fromUtf8(pinyin_table::words[i]).toStdU32String();
            made.readings.emplace(word, QString::fromLatin1(pinyin_table::words[i + 1]).split(u' '));
            made.longest = std::max(made.longest, qsizetype(word.size()));
        }
        return made;
    }();
    return table;
}

} // namespace

QStringList readingsInName(const QString& name) {
    const std::u32string characters = name.toStdU32String();
    const WordReadings& words = wordReadings();
    QStringList readings;
    // Works greedily from left to right. At each position the longest listed word of at least two
    // characters wins and adds all its readings. Otherwise the character adds its first reading,
    // or an empty text when it has none.
    for (std::size_t at = 0; at < characters.size();) {
        std::size_t length = std::min<std::size_t>(std::size_t(words.longest), characters.size() - at);
        // Example: if 银行 is listed and no longer word matches there, 银行卡 tries length 3, then 2,
        // finds 银行, and moves on two characters.
        for (; length >= 2; --length) {
            const auto found = words.readings.find(characters.substr(at, length));
            if (found != words.readings.end()) {
                readings += found->second;
                break;
            }
        }
        if (length >= 2) {
            at += length;
            continue;
        }
        readings += pinyinReadings(characters[at]).value(0);
        ++at;
    }
    return readings;
}

// Full-width letters and digits become plain ones, case is folded and blanks go.
std::u32string PinyinIndex::prepare(const QString& text) {
    std::u32string prepared;
    // NFKC turns full-width letters and digits into plain ones before case folding; only
    // whitespace is dropped, and punctuation stays so the matcher can skip it.
    for (const char32_t character : text.normalized(QString::NormalizationForm_KC).toCaseFolded().toUcs4())
        if (!QChar::isSpace(character))
            prepared.push_back(character);
    return prepared;
}

void PinyinIndex::setNames(const QStringList& names) {
    names_ = names;
    units_.clear();
    starts_.clear();
    starts_.reserve(names.size() + 1);
    for (const QString& name : names) {
        starts_.push_back(static_cast<std::uint32_t>(units_.size()));
        for (const char32_t character : prepare(name))
            units_.push_back({character, readingsOf(character), isSkippable(character)});
    }
    // The closing entry, the total unit count, lets name i always span [starts_[i], starts_[i +
    // 1]), the last name included.
    starts_.push_back(static_cast<std::uint32_t>(units_.size()));
}

namespace {

// Finds whether typed[j..] can be matched from unit i on; `failed` remembers the (i, j) already known to fail,
// which keeps characters with several readings from making the search exponential.
template <typename Unit> class Matcher {
public:
    Matcher(const Unit* units, std::size_t count, const std::u32string& typed, std::uint8_t* failed)
        : units_(units)
        , count_(count)
        , typed_(typed)
        , failed_(failed) {}

    // Tries three ways to consume unit i: its exact character against typed[j]; skipping it
    // without consuming text when it is punctuation or a symbol; or any non-empty prefix of one of
    // its readings. Only failures are recorded, since a success returns at once.
    bool from(std::size_t i, std::size_t j) {
        if (j == typed_.size())
            return true;
        if (i == count_)
            return false;
        // Holds one byte per (unit, typed position) pair, in rows of typed.size() + 1; match sizes
        // it for count + 1 rows.
        std::uint8_t& failed = failed_[i * (typed_.size() + 1) + j];
        if (failed)
            return false;
        const Unit& unit = units_[i];
        if (unit.character == typed_[j] && from(i + 1, j + 1))
            return true;
        if (unit.skippable && from(i + 1, j))
            return true;
        if (unit.readings != 0xFFFF) {
            // Any beginning of a reading stands for the character: "c", "ch", "chen" all find 晨.
            for (const std::uint16_t* syllable = setBegin(unit.readings); syllable != setEnd(unit.readings);
                 ++syllable) {
                const char* letters = pinyin_table::syllables[*syllable];
                // Example: for the name 晨 and typed "ch", the reading "chen" first matches "c",
                // but from(1, 1) fails with text left over. Then "ch" reaches from(1, 2), which
                // has used all the text and succeeds.
                for (std::size_t length = 0; letters[length] && j + length < typed_.size() &&
                                             letterMatches(letters[length], typed_[j + length]);) {
                    ++length;
                    if (from(i + 1, j + length))
                        return true;
                }
            }
        }
        failed = 1;
        return false;
    }

private:
    const Unit* units_;
    std::size_t count_;
    const std::u32string& typed_;
    std::uint8_t* failed_;
};

} // namespace

PinyinIndex::Match PinyinIndex::match(qsizetype index, const std::u32string& typed,
                                      std::vector<std::uint8_t>& failed) const {
    const Unit* units = units_.data() + starts_[index];
    const std::size_t count = starts_[index + 1] - starts_[index];
    // Empty typed text finds every name from its start, and finds an empty name exactly.
    if (typed.empty())
        return count == 0 ? Match::Exact : Match::Start;
    if (count == typed.size() &&
        std::equal(typed.begin(), typed.end(), units, [](char32_t c, const Unit& unit) { return c == unit.character; }))
        return Match::Exact;
    // The failure table is shared by every start position below, because whether typed[j..]
    // matches from unit i does not depend on where matching began.
    failed.assign((count + 1) * (typed.size() + 1), 0);
    Matcher<Unit> matcher(units, count, typed, failed.data());
    if (matcher.from(0, 0))
        return Match::Start;
    // Start 0 was already tried, so any match found here lies inside the name.
    for (std::size_t start = 1; start < count; ++start)
        if (matcher.from(start, 0))
            return Match::Inside;
    return Match::None;
}

PinyinIndex::Match PinyinIndex::match(qsizetype index, const QString& typed) const {
    std::vector<std::uint8_t> failed;
    return match(index, prepare(typed), failed);
}

QStringList PinyinIndex::find(const QString& typed) const {
    const std::u32string prepared = prepare(typed);
    if (prepared.empty())
        return names_;
    QStringList exact, start, inside;
    // One buffer serves every name; match resets and resizes it each time.
    std::vector<std::uint8_t> failed;
    for (qsizetype i = 0; i < names_.size(); ++i) {
        switch (match(i, prepared, failed)) {
        case Match::Exact:
            exact.append(names_[i]);
            break;
        case Match::Start:
            start.append(names_[i]);
            break;
        case Match::Inside:
            inside.append(names_[i]);
            break;
        case Match::None:
            break;
        }
    }
    return exact + start + inside;
}

bool pinyinFinds(const QString& name, const QString& typed) {
    return PinyinIndex({name}).match(0, typed) != PinyinIndex::Match::None;
}

} // namespace store
