#pragma once

#include <QString>

namespace output {

// How a spreadsheet cell shows its value.
enum class CellStyle {
    Text,
    LiteralText, // text that a spreadsheet would otherwise read as a formula ("=1+1", "-5元")
    Number,      // a count or plain number
    Money2,      // amounts with two, three or four decimals, whichever the value needs
    Money3,
    Money4,
    Date,
};
constexpr int cellStyleCount = 7;

// The number formats of our own, numbered from 164 on as both spreadsheet formats require.
struct NumberFormat {
    int id;
    const char* code;
};
inline constexpr NumberFormat ownNumberFormats[] = {
    {164, "0.00"}, {165, "0.000"}, {166, "0.0000"}, {167, "yyyy\\-mm\\-dd"}};
// The number format a style shows its cells in, the same in both spreadsheet formats: 0 is the general
// format, 49 the built-in text format "@", the rest ownNumberFormats.
int numberFormatId(CellStyle style);

// The most characters a cell of either spreadsheet format holds.
constexpr int maxCellCharacters = 32767;

// A sheet name spreadsheet programs accept: none of []:*?/\, no apostrophe at either end, at most 31
// characters, never empty.
QString cleanSheetName(const QString& name);
// The text as a cell can hold it: over-long text is cut and ends in "…", never in half a character.
QString fitCellText(const QString& text);
// Text that spreadsheet programs take for a formula when they read it from a file without cell types.
bool startsLikeFormula(const QString& text);
// The display width of a text in character widths of a digit: Chinese characters count twice.
int displayWidth(const QString& text);

} // namespace output
