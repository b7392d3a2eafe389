// The programs of a release build carry every protection of Debian's hardening=+all, as
// scripts/check-hardening.sh reads them out of the ELF files (the script the package's check
// runs too). Small programs built here, each without one of the flags, show that the script
// sees every protection go missing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/files.h"

namespace laytint {
namespace {

using testing::CommandResult;
using testing::Quote;
using testing::RunCommand;
using testing::ScratchDir;

const std::string kCheck = std::string(LAYTINT_SOURCE_DIR) + "/scripts/check-hardening.sh";

// A stack buffer (a canary under -fstack-protector-strong) written by snprintf (a checked call
// under _FORTIFY_SOURCE).
constexpr const char* kProbeSource = R"(#include <cstdio>
int main(int argc, char** argv) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s-%d", argv[0], argc);
  std::puts(buffer);
}
)";

// The flags of CMakeLists.txt's LAYTINT_HARDEN, as the probes are built with them.
const std::vector<std::string> kHardened = {"-O2",
                                            "-fstack-protector-strong",
                                            "-D_FORTIFY_SOURCE=3",
                                            "-fstack-clash-protection",
                                            "-fcf-protection",
                                            "-pie",
                                            "-fPIE",
                                            "-Wl,-z,relro,-z,now"};

struct HardeningCase {
  std::string name;
  std::string program;             // a built program; empty: a probe built with `flags`
  std::vector<std::string> flags;  // replace those of kHardened
  std::vector<std::string> missing;
};

void PrintTo(const HardeningCase& tested, std::ostream* out) { *out << tested.name; }

std::vector<std::string> Without(const std::vector<std::string>& removed,
                                 const std::vector<std::string>& added) {
  std::vector<std::string> flags;
  for (const std::string& flag : kHardened) {
    bool drop = false;
    for (const std::string& gone : removed) drop = drop || flag == gone;
    if (!drop) flags.push_back(flag);
  }
  flags.insert(flags.end(), added.begin(), added.end());
  return flags;
}

std::vector<HardeningCase> Cases() {
  return {
      {"LaytintPlot", LAYTINT_PLOT_EXE, {}, {}},
      {"LaytintDiff", LAYTINT_DIFF_EXE, {}, {}},
      {"ProbeWithEveryFlag", "", kHardened, {}},
      {"ProbeNotPie", "", Without({"-pie", "-fPIE"}, {"-no-pie", "-fno-PIE"}), {"pie"}},
      {"ProbeWithoutRelro",
       "",
       Without({"-Wl,-z,relro,-z,now"}, {"-Wl,-z,norelro,-z,now"}),
       {"relro"}},
      {"ProbeBoundLazily",
       "",
       Without({"-Wl,-z,relro,-z,now"}, {"-Wl,-z,relro,-z,lazy"}),
       {"bindnow"}},
      {"ProbeWithoutCanaries",
       "",
       Without({"-fstack-protector-strong"}, {"-fno-stack-protector"}),
       {"stack-protector"}},
      {"ProbeNotFortified",
       "",
       Without({"-D_FORTIFY_SOURCE=3"}, {"-U_FORTIFY_SOURCE"}),
       {"fortify"}},
      {"ProbeWithoutLandingPads",
       "",
       Without({"-fcf-protection"}, {"-fcf-protection=none"}),
       {"cf-protection"}},
      {"ProbeWithNoFlag",
       "",
       {"-O2", "-fno-stack-protector", "-U_FORTIFY_SOURCE", "-fcf-protection=none", "-no-pie",
        "-fno-PIE", "-Wl,-z,norelro,-z,lazy"},
       {"pie", "relro", "bindnow", "stack-protector", "fortify", "cf-protection"}},
  };
}

class HardenedPrograms : public ::testing::TestWithParam<HardeningCase> {};

TEST_P(HardenedPrograms, CheckNamesEveryProtectionMissing) {
  const HardeningCase& tested = GetParam();
  ScratchDir folder;
  std::string program = tested.program;
  if (program.empty()) {
    program = folder.Path("probe");
    std::string build = Quote(LAYTINT_CXX_COMPILER);
    for (const std::string& flag : tested.flags) build += " " + flag;
    build += " " + Quote(folder.Write("probe.cpp", kProbeSource)) + " -o " + Quote(program);
    const CommandResult built = RunCommand(build);
    ASSERT_EQ(built.exitCode, 0) << build << "\n" << built.err;
  } else if (!LAYTINT_HARDENED) {
    GTEST_SKIP() << "built without LAYTINT_HARDEN (or with sanitizers)";
  }

  const CommandResult checked = RunCommand("bash " + Quote(kCheck) + " " + Quote(program));
  std::string expected;
  for (const std::string& protection : tested.missing) {
    expected += program + ": no " + protection + "\n";
  }
  if (expected.empty()) expected = "ok  " + program + "\n";
  EXPECT_EQ(checked.out, expected);
  EXPECT_EQ(checked.err, "");
  EXPECT_EQ(checked.exitCode, tested.missing.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, HardenedPrograms, ::testing::ValuesIn(Cases()),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
}  // namespace laytint
