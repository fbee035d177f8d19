#pragma once

#include "settings/FileINI.h"

#include <gtest/gtest.h>
#include <optional>

// Passes when a settings operation reports no failure; otherwise shows it.
inline ::testing::AssertionResult succeeded(const std::optional<renditor::FileINI::Error>& error) {
    if (!error)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << error->path.toStdString() << ": " << error->reason.toStdString();
}
