// tests/shell/shell_fixture.h: fresh shell flags, protocol, settings, search records and game
// position for each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search_records.h"
#include "shell/loop.h"
#include "shell/state.h"

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        shell = ShellState{};
        protocol = Protocol{};
        SetDefaultSettings();
        ResetSearchRecords();
        searchControl.pollLineHandler = HandleSearchLine;
        shell.gamePosition = NewGamePosition(false);
        ResetResignCountdown();
    }
    void TearDown() override {
        FreePosition(shell.gamePosition);
        shell.gamePosition = nullptr;
        protocol.chess960 = false;  // tests outside this fixture read positions as standard
    }
    // Parses and executes one line as the idle loop does; false when it was not recognised.
    static bool Run(const std::string& text) {
        std::vector<char> line(text.begin(), text.end());
        line.push_back('\0');
        const ParsedLine* parsed = ParseLine(line.data());
        if (parsed == nullptr) return false;
        ExecuteLine(*parsed);
        return true;
    }
    static Position& Game() { return *shell.gamePosition; }
};
