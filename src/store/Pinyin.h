#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace store {

// The readings of a Han character without tones ("chang", "zhang"), ü written "v", the customary reading
// first; empty for any other character.
QStringList pinyinReadings(char32_t character);

// Changes whenever the readings of the table above or of the words do.
std::uint64_t readingsFingerprint();

// The reading each character of `name` takes there, one per UCS-4 character: within a word read otherwise than
// customarily (银行 yin hang, 厦门 xia men, 重庆 chong qing) the word's, else the customary one; empty for a
// character that is not Han.
QStringList readingsInName(const QString& name);

// Names prepared once so that what the user types finds them by their characters, by full pinyin
// ("chenguang") or by pinyin initials ("cgwj"), or by any mix of these, ignoring case and blanks. A
// character with several readings is found by each of them (重庆 by "cq" and "zq"); punctuation in a name
// may be skipped ("711" finds "7-11便利店"). What is typed may stand anywhere in the name.
class PinyinIndex {
public:
    PinyinIndex() = default;
    explicit PinyinIndex(const QStringList& names) { setNames(names); }

    void setNames(const QStringList& names);
    const QStringList& names() const { return names_; }
    bool isEmpty() const { return names_.isEmpty(); }

    enum class Match { None, Inside, Start, Exact };
    // How `typed` finds the name at `index`.
    Match match(qsizetype index, const QString& typed) const;
    // The names that `typed` finds: a name equal to it first, then those it finds from their start, then
    // the rest, each group in the order of names(). An empty or blank text finds every name.
    QStringList find(const QString& typed) const;

private:
    struct Unit {
        char32_t character;
        std::uint16_t readings; // a set of the pinyin table, or noReadings
        bool skippable;
    };
    static constexpr std::uint16_t noReadings = 0xFFFF;

    Match match(qsizetype index, const std::u32string& typed, std::vector<std::uint8_t>& failed) const;
    static std::u32string prepare(const QString& text);

    QStringList names_;
    std::vector<Unit> units_;
    std::vector<std::uint32_t> starts_; // units of name i: [starts_[i], starts_[i + 1])
};

// Whether `typed` finds `name`, as a PinyinIndex would.
bool pinyinFinds(const QString& name, const QString& typed);

} // namespace store
