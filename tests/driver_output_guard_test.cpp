// No output of a run may be written over the field file, under whatever
// name it is reached, nor be one that another output of the run replaces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/output_guard.h"

namespace {

namespace fs = std::filesystem;

struct Link {
    enum Kind { Symbolic, Hard } kind;
    const char* name;    // made in the scratch folder
    const char* target;  // a symbolic link's text, or the file a hard link joins
};

struct GuardCase {
    const char* name;
    std::vector<Link> links;
    const char* trace;        // relative to the scratch folder; "" for none
    const char* snapshotDir;  // the same
    const char* refusal;      // what the message says, "" for none
    // False: there is no VARNFLD yet (the run would create it), unless a
    // link of the case takes the name.
    bool fieldFileThere = true;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class OutputGuard : public testing::TestWithParam<GuardCase> {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test->name();  // Test/case: one folder, not two
        std::replace(name.begin(), name.end(), '/', '-');
        folder_ = fs::temp_directory_path() / ("varn-guard-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "shots");
        std::ofstream(folder_ / "VARNFLD") << "the field\n";
        std::ofstream(folder_ / "other") << "not the field\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_P(OutputGuard, RefusesEveryOutputThatClobbersTheFieldFileOrAnotherOutput) {
    const GuardCase& c = GetParam();
    if (!c.fieldFileThere) fs::remove(folder_ / "VARNFLD");
    for (const Link& link : c.links) {
        if (link.kind == Link::Symbolic) fs::create_symlink(link.target, folder_ / link.name);
        else fs::create_hard_link(folder_ / link.target, folder_ / link.name);
    }
    Options options;
    if (*c.trace) options.traceFile = folder_ / c.trace;
    if (*c.snapshotDir) options.snapshotDir = folder_ / c.snapshotDir;
    testing::internal::CaptureStderr();
    const int status = RefuseClashingOutputs(options, {folder_ / "VARNFLD"});
    const std::string err = testing::internal::GetCapturedStderr();
    if (*c.refusal) {
        EXPECT_EQ(status, 2);
        EXPECT_NE(err.find(c.refusal), std::string::npos) << err;
    } else {
        EXPECT_EQ(status, -1);
        EXPECT_EQ(err, "");
    }
    if (c.fieldFileThere) {
        std::ifstream field(folder_ / "VARNFLD");
        std::string text;
        std::getline(field, text);
        EXPECT_EQ(text, "the field") << "the check itself writes nothing";
    } else {
        EXPECT_FALSE(fs::exists(folder_ / "VARNFLD")) << "the check itself creates nothing";
    }
}

using L = Link;
// What each refusal says.
constexpr const char* F = "is the field file";  // an output would be written over it
constexpr const char* D = "would make a folder of the field file";
constexpr const char* T = "would make a folder of the trace file";
constexpr const char* S = "is a snapshot that --snapshot-dir";  // a snapshot would replace the trace
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Options, OutputGuard,
    testing::Values(
        GuardCase{"trace_is_the_field_file", {}, "VARNFLD", "", F},
        GuardCase{"trace_by_another_path", {}, "shots/../VARNFLD", "", F},
        GuardCase{"trace_is_a_symbolic_link", {{L::Symbolic, "link", "VARNFLD"}}, "link", "", F},
        GuardCase{"trace_through_two_links", {{L::Symbolic, "a", "b"}, {L::Symbolic, "b", "VARNFLD"}}, "a", "", F},
        GuardCase{"trace_is_a_hard_link", {{L::Hard, "hard", "VARNFLD"}}, "hard", "", F},
        GuardCase{"trace_elsewhere", {}, "other", "", ""},
        GuardCase{"trace_not_there_yet", {}, "new.trace", "", ""},
        GuardCase{"a_link_to_another_file", {{L::Symbolic, "link", "other"}}, "link", "", ""},
        GuardCase{"snapshot_is_a_symbolic_link", {{L::Symbolic, "shots/003.png", "../VARNFLD"}}, "", "shots", F},
        GuardCase{"text_snapshot_is_a_hard_link", {{L::Hard, "shots/001.txt", "VARNFLD"}}, "", "shots", F},
        GuardCase{"the_thousandth_snapshot", {{L::Hard, "shots/1000.png", "VARNFLD"}}, "", "shots", F},
        GuardCase{"snapshots_in_the_field_files_folder", {{L::Hard, "002.png", "VARNFLD"}}, "", ".", F},
        GuardCase{"names_no_snapshot_takes",
                  {{L::Hard, "shots/0001.png", "VARNFLD"}, {L::Hard, "shots/000.png", "VARNFLD"},
                   {L::Hard, "shots/01.png", "VARNFLD"}, {L::Hard, "shots/001.jpg", "VARNFLD"},
                   {L::Symbolic, "shots/VARNFLD", "../VARNFLD"}},
                  "",
                  "shots",
                  ""},
        GuardCase{"snapshot_folder_not_there_yet", {}, "", "new-shots", ""},
        GuardCase{"snapshots_elsewhere", {{L::Symbolic, "shots/001.png", "../other"}}, "other.trace", "shots", ""},
        // No field file yet: the run creates it at its start, before any output.
        GuardCase{"trace_is_the_field_file_to_be", {}, "VARNFLD", "", F, false},
        GuardCase{"trace_by_another_path_to_the_field_file_to_be", {}, "shots/../VARNFLD", "", F, false},
        GuardCase{"trace_is_a_dangling_link_to_the_field_file_to_be", {{L::Symbolic, "link", "VARNFLD"}}, "link", "", F, false},
        GuardCase{"trace_through_two_dangling_links", {{L::Symbolic, "a", "b"}, {L::Symbolic, "b", "VARNFLD"}}, "a", "", F, false},
        GuardCase{"snapshot_is_a_dangling_link_to_the_field_file_to_be", {{L::Symbolic, "shots/001.txt", "../VARNFLD"}}, "", "shots", F, false},
        GuardCase{"snapshot_folder_reached_by_a_link", {{L::Symbolic, "linked", "shots"}, {L::Symbolic, "shots/002.png", "../VARNFLD"}}, "", "linked", F, false},
        GuardCase{"the_field_file_a_dangling_link_and_the_trace_its_target", {{L::Symbolic, "VARNFLD", "later"}}, "later", "", F, false},
        GuardCase{"trace_elsewhere_without_a_field_file", {}, "new.trace", "", "", false},
        GuardCase{"a_dangling_link_elsewhere", {{L::Symbolic, "link", "nowhere"}, {L::Symbolic, "shots/001.png", "../nowhere"}}, "link", "shots", "", false},
        GuardCase{"a_link_loop", {{L::Symbolic, "a", "b"}, {L::Symbolic, "b", "a"}}, "a", "", "", false},
        // The snapshot folder made where the field file is to be, which every
        // later run in the folder would then find in its place.
        GuardCase{"snapshot_folder_is_the_field_file_to_be", {}, "", "VARNFLD", D, false},
        GuardCase{"snapshot_folder_inside_the_field_file_to_be", {}, "", "VARNFLD/sub", D, false},
        GuardCase{"snapshot_folder_by_another_path_to_the_field_file_to_be", {}, "", "shots/../VARNFLD/", D, false},
        GuardCase{"snapshot_folder_a_dangling_link_to_the_field_file_to_be", {{L::Symbolic, "snaps", "VARNFLD"}}, "", "snaps", D, false},
        GuardCase{"snapshot_folder_is_the_field_file", {}, "", "VARNFLD", D},
        GuardCase{"snapshot_folder_named_like_the_field_file_elsewhere", {}, "", "shots/VARNFLD", "", false},
        GuardCase{"snapshot_folder_beside_the_field_file_to_be", {}, "", "VARNFLD.shots", "", false},
        // The trace where a snapshot replaces it, or where the snapshot
        // folder is to be made.
        GuardCase{"trace_is_the_first_text_snapshot", {}, "shots/001.txt", "shots", S},
        GuardCase{"trace_is_a_later_picture", {}, "shots/1000.png", "shots", S},
        GuardCase{"trace_by_another_path_to_a_snapshot", {}, "shots/../shots/002.png", "shots/", S},
        GuardCase{"trace_a_link_to_a_snapshot_to_be", {{L::Symbolic, "t", "shots/005.txt"}}, "t", "shots", S},
        GuardCase{"trace_in_a_snapshot_folder_not_there_yet", {}, "new-shots/001.png", "new-shots", S},
        GuardCase{"trace_in_a_snapshot_folder_reached_by_a_link", {{L::Symbolic, "linked", "shots"}}, "shots/003.txt", "linked", S},
        GuardCase{"trace_is_the_snapshot_folder_to_be", {}, "new-shots", "new-shots", T},
        GuardCase{"snapshot_folder_inside_the_trace_file", {}, "other", "other/shots", T},
        GuardCase{"trace_beside_the_snapshots", {}, "shots/notes.txt", "shots", ""},
        GuardCase{"trace_by_a_name_no_snapshot_takes", {}, "shots/0001.txt", "shots", ""},
        // A snapshot replaces the name in its folder, not a file linked there.
        GuardCase{"trace_a_hard_link_of_a_snapshot", {{L::Hard, "shots/001.png", "other"}}, "other", "shots", ""}),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
