// Turns the readings of Unicode's Han database (kMandarin, kXHC1983 of Unihan_Readings.txt) into the compact
// table the program carries: toneless syllables, the distinct sets of them, and each character's set.
// With them go the words whose characters are read otherwise than customarily (WordReadings.txt), each
// reading checked against the character's own.
// Usage: pinyin_table <Unihan_Readings.txt> <WordReadings.txt> <output.inc>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Decodes one UTF-8 sequence at `at`, advancing it; malformed bytes come back as U+FFFD.
char32_t decode(const std::string& text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (byte(at + i) & 0x3F);
    at += length;
    return code;
}

// The letter a toned or accented pinyin vowel is typed as; ü is typed "v". Zero for a combining mark.
char plainLetter(char32_t code) {
    if (code < 0x80)
        return static_cast<char>(code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code);
    if (code >= 0x0300 && code <= 0x036F)
        return 0;
    static const std::map<char32_t, char> letters = {
        {U'ā', 'a'}, {U'á', 'a'}, {U'ǎ', 'a'}, {U'à', 'a'}, {U'ē', 'e'}, {U'é', 'e'}, {U'ě', 'e'}, {U'è', 'e'},
        {U'ê', 'e'}, {U'ế', 'e'}, {U'ề', 'e'}, {U'ī', 'i'}, {U'í', 'i'}, {U'ǐ', 'i'}, {U'ì', 'i'}, {U'ō', 'o'},
        {U'ó', 'o'}, {U'ǒ', 'o'}, {U'ò', 'o'}, {U'ū', 'u'}, {U'ú', 'u'}, {U'ǔ', 'u'}, {U'ù', 'u'}, {U'ü', 'v'},
        {U'ǖ', 'v'}, {U'ǘ', 'v'}, {U'ǚ', 'v'}, {U'ǜ', 'v'}, {U'ḿ', 'm'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ǹ', 'n'},
    };
    const auto found = letters.find(code);
    return found == letters.end() ? '?' : found->second;
}

std::string toneless(const std::string& reading) {
    std::string plain;
    for (std::size_t at = 0; at < reading.size();) {
        if (const char letter = plainLetter(decode(reading, at)))
            plain += letter;
    }
    return plain;
}

bool isSyllable(const std::string& text) {
    return !text.empty() && text.size() <= 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

void addReading(std::vector<std::string>& readings, const std::string& reading) {
    const std::string plain = toneless(reading);
    if (isSyllable(plain) && std::find(readings.begin(), readings.end(), plain) == readings.end())
        readings.push_back(plain);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pinyin_table <Unihan_Readings.txt> <WordReadings.txt> <output.inc>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    // The customary reading comes first, so a character's first syllable is the one most people say.
    std::map<char32_t, std::vector<std::string>> customary;
    std::map<char32_t, std::vector<std::string>> dictionary;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("U+", 0) != 0)
            continue;
        std::istringstream fields(line);
        std::string code, key, value;
        std::getline(fields, code, '\t');
        std::getline(fields, key, '\t');
        std::getline(fields, value);
        const char32_t character = static_cast<char32_t>(std::stoul(code.substr(2), nullptr, 16));
        std::istringstream entries(value);
        std::string entry;
        if (key == "kMandarin") {
            while (entries >> entry)
                addReading(customary[character], entry);
        } else if (key == "kXHC1983") {
            // "0121.040:cháng" or "0002.011,0005.030*:yī,yí": locations, a colon, readings.
            while (entries >> entry) {
                std::istringstream readings(entry.substr(entry.rfind(':') + 1));
                std::string reading;
                while (std::getline(readings, reading, ','))
                    addReading(dictionary[character], reading);
            }
        }
    }
    for (auto& [character, readings] : dictionary)
        for (const std::string& reading : readings)
            if (std::find(customary[character].begin(), customary[character].end(), reading) ==
                customary[character].end())
                customary[character].push_back(reading);

    std::map<std::string, int> syllableIndex;
    for (const auto& [character, readings] : customary)
        for (const std::string& reading : readings)
            syllableIndex.emplace(reading, 0);
    std::vector<std::string> syllables;
    for (auto& [syllable, index] : syllableIndex) {
        index = static_cast<int>(syllables.size());
        syllables.push_back(syllable);
    }

    // Many characters share a set ("yi" alone, "zhang chang"…), so each distinct set is written once.
    std::map<std::vector<int>, int> setIndex;
    std::vector<int> setData; // per set: its length, then its syllables
    std::vector<int> setStart;
    std::vector<std::pair<char32_t, int>> characterSets;
    for (const auto& [character, readings] : customary) {
        if (readings.empty())
            continue;
        std::vector<int> set;
        for (const std::string& reading : readings)
            set.push_back(syllableIndex.at(reading));
        auto [found, inserted] = setIndex.emplace(set, static_cast<int>(setStart.size()));
        if (inserted) {
            setStart.push_back(static_cast<int>(setData.size()));
            setData.push_back(static_cast<int>(set.size()));
            setData.insert(setData.end(), set.begin(), set.end());
        }
        characterSets.emplace_back(character, found->second);
    }
    if (characterSets.size() < 10000 || syllables.size() > 0xFFFF || setData.size() > 0xFFFF) {
        std::cerr << "unexpected Han readings in " << argv[1] << "\n";
        return 1;
    }

    // The words: "银行 yin hang", one syllable per character, each one of the character's readings.
    std::ifstream wordFile(argv[2]);
    if (!wordFile) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 1;
    }
    std::map<std::string, std::string> words;
    while (std::getline(wordFile, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string word, syllable, readings;
        fields >> word;
        std::size_t at = 0;
        while (at < word.size()) {
            const char32_t character = decode(word, at);
            const std::vector<std::string>& known = customary[character];
            if (!(fields >> syllable) || std::find(known.begin(), known.end(), syllable) == known.end()) {
                std::cerr << argv[2] << ": " << line << ": a reading is missing or not one of its character's\n";
                return 1;
            }
            readings += (readings.empty() ? "" : " ") + syllable;
        }
        if (fields >> syllable || !words.emplace(word, readings).second) {
            std::cerr << argv[2] << ": " << line << ": more readings than characters, or the word twice\n";
            return 1;
        }
    }

    std::ostringstream out;
    out << "constexpr const char* syllables[] = {";
    for (std::size_t i = 0; i < syllables.size(); ++i)
        out << (i % 16 ? " " : "\n    ") << '"' << syllables[i] << "\",";
    out << "\n};\n";
    out << "constexpr std::uint16_t sets[] = {";
    for (std::size_t i = 0; i < setData.size(); ++i)
        out << (i % 24 ? " " : "\n    ") << setData[i] << ',';
    out << "\n};\n";
    out << "constexpr std::uint16_t setStarts[] = {";
    for (std::size_t i = 0; i < setStart.size(); ++i)
        out << (i % 24 ? " " : "\n    ") << setStart[i] << ',';
    out << "\n};\n";
    out << "constexpr char32_t characters[] = {";
    for (std::size_t i = 0; i < characterSets.size(); ++i)
        out << (i % 12 ? " " : "\n    ") << "0x" << std::hex << static_cast<std::uint32_t>(characterSets[i].first)
            << std::dec << ',';
    out << "\n};\n";
    out << "constexpr std::uint16_t characterSets[] = {";
    for (std::size_t i = 0; i < characterSets.size(); ++i)
        out << (i % 24 ? " " : "\n    ") << characterSets[i].second << ',';
    out << "\n};\n";
    out << "constexpr const char* words[] = {";
    for (const auto& [word, readings] : words)
        out << "\n    \"" << word << "\", \"" << readings << "\",";
    out << "\n};\n";

    // Whatever changes in the tables changes this, so keys made with other readings can be told apart.
    std::uint64_t fingerprint = 0xcbf29ce484222325; // FNV-1a
    for (const char byte : out.str())
        fingerprint = (fingerprint ^ static_cast<unsigned char>(byte)) * 0x100000001b3;
    std::ofstream file(argv[3]);
    file << "// Generated from Unihan_Readings.txt by pinyin_table; not edited by hand.\n";
    file << "namespace pinyin_table {\n";
    file << out.str();
    file << "constexpr std::uint64_t fingerprint = 0x" << std::hex << fingerprint << std::dec << ";\n";
    file << "} // namespace pinyin_table\n";
    return file ? 0 : 1;
}
