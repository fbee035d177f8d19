#pragma once

#include <cmath>
#include <cstdint>

namespace renditor {

// A sum of doubles that does not depend on the order of its terms: each term
// is cut to a whole number of 2^-52 (towards zero) and the whole numbers are
// added exactly, so that sums made on several threads and then added together
// give the same bits however the terms were shared out. A term of magnitude
// 1 or more keeps every bit; one below loses what lies under 2^-52, about
// 2e-16 of a currency unit.
//
// A term must be finite and below 2^62 in magnitude, and the total stays below
// 2^75 (about 3.8e22); past either the sum says so and its value means nothing.
class ExactSum {
public:
    __extension__ using Whole = __int128;

    static constexpr double MaxTerm = 0x1p62;

    // False when the term or the total went out of range.
    bool add(double term) {
        if (!(std::fabs(term) < MaxTerm))
            return false;
        // The whole part and the fraction, both exact; the fraction scaled by a
        // power of two, also exact, then cut towards zero like the whole part.
        const auto whole = static_cast<std::int64_t>(term);
        const double fraction = term - static_cast<double>(whole);
        const auto bits = static_cast<std::int64_t>(fraction * 0x1p52);
        const Whole scaled = static_cast<Whole>(whole) * (std::int64_t{1} << 52) + bits;
        return !__builtin_add_overflow(m_total, scaled, &m_total);
    }
    bool add(const ExactSum& other) {
        return !__builtin_add_overflow(m_total, other.m_total, &m_total);
    }

    // The double nearest to the exact total.
    double value() const { return static_cast<double>(m_total) * 0x1p-52; }
    bool isZero() const { return m_total == 0; }

private:
    Whole m_total = 0;
};

// The same for the few totals a bond adds once, where products such as an
// amount times a duration can be far larger: the whole part summed in 128
// bits, the fraction in 2^-62, so that a term may reach 2^126 (about 8.5e37)
// and the total 2^127. The value is rounded twice, but from the exact total,
// so that it too does not depend on the order.
class WideSum {
public:
    __extension__ using Whole = __int128;
    static constexpr double MaxTerm = 0x1p126;
    static constexpr int FractionBits = 62;

    bool add(double term) {
        // Most terms: the 64-bit conversion cuts towards zero as trunc does,
        // in one instruction where trunc may be a call.
        if (std::fabs(term) < 0x1p63) [[likely]] {
            const auto whole = static_cast<std::int64_t>(term);
            return add(static_cast<Whole>(whole),
                       static_cast<std::int64_t>((term - static_cast<double>(whole)) * 0x1p62));
        }
        if (!(std::fabs(term) < MaxTerm))
            return false;
        const double whole = std::trunc(term);
        return add(static_cast<Whole>(whole), static_cast<std::int64_t>((term - whole) * 0x1p62));
    }
    bool add(const WideSum& other) { return add(other.m_whole, other.m_fraction); }

    double value() const {
        return static_cast<double>(m_whole) + static_cast<double>(m_fraction) * 0x1p-62;
    }
    bool isZero() const { return m_whole == 0 && m_fraction == 0; }

private:
    // The fraction kept in [0, 2^62): one form for each total.
    bool add(Whole whole, std::int64_t fraction) {
        m_fraction += fraction; // both below 2^62 in magnitude
        const std::int64_t carry = m_fraction >> FractionBits;
        m_fraction -= carry * (std::int64_t{1} << FractionBits);
        return !__builtin_add_overflow(m_whole, whole, &m_whole) &&
               !__builtin_add_overflow(m_whole, static_cast<Whole>(carry), &m_whole);
    }

    Whole m_whole = 0;
    std::int64_t m_fraction = 0;
};

} // namespace renditor
