#pragma once

#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string_view>

// Checks a value against a figure as printed in a reference table: equal once
// rounded to the digits the figure shows.
inline ::testing::AssertionResult matchesPrinted(double actual, std::string_view printed) {
    double expected = 0.0;
    std::from_chars(printed.data(), printed.data() + printed.size(), expected);
    const auto point = printed.find('.');
    const int decimals = point == std::string_view::npos ? 0 : int(printed.size() - point - 1);
    const double tolerance = 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9);
    if (std::fabs(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, actual).ptr;
    return ::testing::AssertionFailure()
           << std::string_view(buffer, end - buffer) << " does not print as " << printed;
}

#define EXPECT_PRINTED(actual, printed) EXPECT_TRUE(matchesPrinted((actual), (printed)))
