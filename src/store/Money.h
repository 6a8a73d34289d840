#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace store {

// An exact amount of money in ten-thousandths of a yuan. The amount columns store these integers, so sums
// and comparisons in SQL are exact.
class Money {
public:
    static constexpr std::int64_t unitsPerYuan = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    // A real number of yuan to the nearest ten-thousandth, as an amount column holding a REAL reads.
    static Money roundedFromYuan(double yuan);

    // Parses a plain decimal number: optional sign, digits, at most one point and at most four decimals.
    static std::optional<Money> parse(const QString& text);
    // As parse(), but a refused text throws UserError with a message that names it.
    static Money parseOrThrow(const QString& text);

    constexpr std::int64_t units() const { return units_; }
    constexpr bool isZero() const { return units_ == 0; }
    constexpr bool isNegative() const { return units_ < 0; }

    // The shortest plain decimal: "300", "25.5", "-0.0001"; no grouping. For SQL texts, edit fields and
    // whatever reads the value back; a person reading an amount gets toDisplayString().
    QString toString() const;
    // As an accountant writes an amount: at least two decimals, more only where the amount has them
    // ("960.00", "4988.60", "12.3456", "-0.0001"); no grouping.
    QString toDisplayString() const;
    // To the nearest 分 (0.01), half away from zero, as amounts are written in capital numerals.
    Money roundedToCents() const;
    double toDouble() const { return double(units_) / unitsPerYuan; }

    constexpr Money operator-() const { return Money(-units_); }
    constexpr Money operator+(Money other) const { return Money(units_ + other.units_); }
    constexpr Money operator-(Money other) const { return Money(units_ - other.units_); }
    constexpr Money& operator+=(Money other) {
        units_ += other.units_;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(std::int64_t units)
        : units_(units) {}
    std::int64_t units_ = 0;
};

} // namespace store

Q_DECLARE_METATYPE(store::Money)

namespace store {

// A cell holding a figure: an amount, a whole or a real number.
bool isFigure(const QVariant& cell);

} // namespace store
