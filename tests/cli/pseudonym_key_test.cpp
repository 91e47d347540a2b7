#include "cli/pseudonym_key.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "support/log_builder.hpp"

namespace zunkaro {

// Found by argument-dependent lookup, so failures show the key or the message.
void PrintTo(const PseudonymKey& key, std::ostream* os);
void PrintTo(const PseudonymKey& key, std::ostream* os) {
  *os << "'" << key.Key << "'" << (key.FromEnvironment ? " from the environment" : "");
}

namespace {

using testing::TempFile;

using Found = std::variant<PseudonymKey, UsageError>;

Options WithKeyFile(const std::string& path) {
  Options options;
  options.Logs = {"a"};
  options.PseudonymKeyFile = path;
  return options;
}

Found FromFile(const std::string& bytes, const char* environment = nullptr) {
  const TempFile file(bytes, "forum.key");
  return FindPseudonymKey(WithKeyFile(file.path().string()), environment);
}

// A key file is the key, one final line end taken off and nothing else.
TEST(PseudonymKeyTest, KeyFileIsItsBytesLessOneLineEnd) {
  struct Case {
    std::string Bytes;
    std::string Key;
  };
  for (const Case& c : {Case{"q83V+3S0Jd9Z=\n", "q83V+3S0Jd9Z="}, Case{"q83V+3S0Jd9Z=\r\n", "q83V+3S0Jd9Z="},
                        Case{"no line end", "no line end"}, Case{"two\n\n", "two\n"},
                        Case{"cr alone\r", "cr alone\r"}, Case{" spaces \n", " spaces "},
                        Case{std::string("\0\xff\n", 3), std::string("\0\xff", 2)},
                        Case{std::string(kMostKeyFileBytes, 'k'), std::string(kMostKeyFileBytes, 'k')}}) {
    EXPECT_EQ(FromFile(c.Bytes), Found(PseudonymKey{.Key = c.Key})) << c.Bytes;
    // The environment counts only when no option gives a key.
    EXPECT_EQ(FromFile(c.Bytes, "from the environment"), Found(PseudonymKey{.Key = c.Key}));
  }
}

// A key file that gives no key is refused, named, with the reason.
TEST(PseudonymKeyTest, KeyFileWithoutAKeyIsRefused) {
  for (const std::string bytes : {"", "\n", "\r\n"}) {
    const TempFile file(bytes, "forum.key");
    EXPECT_EQ(FindPseudonymKey(WithKeyFile(file.path().string()), nullptr),
              Found(UsageError{"the key file " + file.path().string() + " holds no key"}));
  }
  const TempFile big(std::string(kMostKeyFileBytes + 1, 'k'), "big.key");
  EXPECT_EQ(FindPseudonymKey(WithKeyFile(big.path().string()), nullptr),
            Found(UsageError{"the key file " + big.path().string() +
                             " holds more than 65536 bytes; a key is one short line"}));
  const std::string missing = (big.dir() / "missing.key").string();
  EXPECT_EQ(FindPseudonymKey(WithKeyFile(missing), "k"),
            Found(UsageError{"cannot read the key file " + missing + ": No such file or directory"}));
  EXPECT_EQ(FindPseudonymKey(WithKeyFile(big.dir().string()), nullptr),
            Found(UsageError{"cannot read the key file " + big.dir().string() + ": Is a directory"}));
}

// Without an option, a key set in the environment and not empty.
TEST(PseudonymKeyTest, EnvironmentWhenNoOptionGivesAKey) {
  Options options;
  options.Logs = {"a"};
  EXPECT_EQ(FindPseudonymKey(options, nullptr), Found(PseudonymKey{}));
  EXPECT_EQ(FindPseudonymKey(options, ""), Found(PseudonymKey{}));
  EXPECT_EQ(FindPseudonymKey(options, "k="), Found(PseudonymKey{.Key = "k=", .FromEnvironment = true}));
  options.PseudonymKey = "given";
  EXPECT_EQ(FindPseudonymKey(options, "k="), Found(PseudonymKey{.Key = "given"}));
}

}  // namespace
}  // namespace zunkaro
