// Replays every input kept under tests/fuzz through its harness, without libFuzzer: the
// findings of earlier runs (regressions/<harness>/) and the seed corpora (corpus/<harness>/).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

// Gives the regular files of one harness's folder in path order. Directory iteration has no fixed
// order, so the sort keeps replays in the same order from run to run.
std::vector<std::filesystem::path> InputsOf(const std::string& folder, const char* harness) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(VARNOK_FUZZ_DATA) / folder / harness;
    std::error_code error;
    // With the error code passed, a folder that does not exist gives an empty range instead of an
    // exception, so a harness without kept regressions replays none.
    for (const auto& item : std::filesystem::directory_iterator(dir, error)) {
        if (item.is_regular_file()) files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Contents(const std::filesystem::path& path) {
    // Binary mode keeps line-end bytes as they are stored, so the harness gets the exact input.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzReplay : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzReplay, EveryKeptInputPasses) {
    const FuzzHarness* harness = FindFuzzHarness(GetParam());
    // Stops the test here, since the loop below reads the name and the entry through this pointer.
    ASSERT_NE(harness, nullptr);
    for (const char* folder : {"regressions", "corpus"}) {
        for (const std::filesystem::path& file : InputsOf(folder, harness->name)) {
            // A failure inside the scope is reported with the file's path.
            SCOPED_TRACE(file.string());
            const std::string data = Contents(file);
            harness->entry(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
        }
    }
}

std::vector<const char*> HarnessNames() {
    std::vector<const char*> names;
    // The table ends with an entry whose name is null.
    for (const FuzzHarness* h = fuzzHarnesses; h->name != nullptr; ++h) names.push_back(h->name);
    return names;
}

// Test names cannot hold the "-" of the folder names.
std::string TestName(const ::testing::TestParamInfo<const char*>& param) {
    std::string name = param.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzReplay, ::testing::ValuesIn(HarnessNames()), TestName);

// The replay passes over an absent or empty folder without failing, so this test is what notices a
// harness with no corpus.
TEST(FuzzHarnesses, EachHasASeedCorpus) {
    for (const char* name : HarnessNames()) {
        EXPECT_FALSE(InputsOf("corpus", name).empty()) << name;
    }
}

}  // namespace
