/*
 * Bytes go one at a time into a filter that parts a terminal's answers from the caller's typing,
 * and the tests compare both sides. Keys are appended to the string handed to Take, an answer is
 * its return value, and a position is read from Report() right after a cursor report. The first
 * two tests run whole strings through Filter(); the last drives the filter by hand to look at it
 * in mid-sequence.
 */
#include "platform/terminal_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::AnswerFilter;
using platform::TerminalAnswer;

struct Filtered {
  std::string Keys;
  std::vector<TerminalAnswer> Answers;
  std::vector<std::string> Reports;  // "row;col" of each cursor report
};

// `bytes` through one filter, what it holds released at the end.
Filtered Filter(const std::string& bytes) {
  AnswerFilter f;
  Filtered out;
  for (char c : bytes) {
    TerminalAnswer a = f.Take(static_cast<uint8_t>(c), out.Keys);
    if (a == TerminalAnswer::None) continue;
    out.Answers.push_back(a);
    if (a == TerminalAnswer::CursorReport)
      out.Reports.push_back(std::to_string(f.Report().Row) + ";" + std::to_string(f.Report().Col));
  }
  // Input may stop in mid-sequence: in "x\x1B" the escape could still begin an answer, so the
  // filter may hold it until this call puts it after the x in Keys.
  f.Release(out.Keys);
  return out;
}

TEST(AnswerFilter, AnswersAreTakenOutAndKeysPassInOrder) {
  using A = TerminalAnswer;
  struct Case {
    const char* name;
    std::string bytes, keys;
    std::vector<A> answers;
  };
  // With one digit too many, a sequence that otherwise has the form of a cursor report must come
  // back as keys, so that case rests on length alone.
  const std::string lots(AnswerFilter::LongestAnswer + 1, '1');
  const Case cases[] = {
      {"typing", "hello\r", "hello\r", {}},
      {"cursor report", "a\x1B[24;80Rb", "ab", {A::CursorReport}},
      {"extended report", "\x1B[?5;9;1R", "", {A::CursorReport}},
      {"primary attributes", "\x1B[?1;2c", "", {A::DeviceAttributes}},
      {"secondary attributes", "\x1B[>0;136;0c", "", {A::DeviceAttributes}},
      {"status report", "\x1B[0n", "", {A::DeviceStatus}},
      {"two answers back to back", "\x1B[1;1R\x1B[1;3R", "", {A::CursorReport, A::CursorReport}},
      {"cursor keys", "\x1B[A\x1B[D", "\x1B[A\x1B[D", {}},
      {"modified arrow", "\x1B[1;5A", "\x1B[1;5A", {}},
      {"delete key", "\x1B[3~", "\x1B[3~", {}},
      {"SS3 key", "\x1BOH", "\x1BOH", {}},
      {"lone escape at the end", "x\x1B", "x\x1B", {}},
      {"escape escape then a report", "\x1B\x1B[2;2R", "\x1B", {A::CursorReport}},
      {"report cut by a letter", "\x1B[24;8x", "\x1B[24;8x", {}},
      {"report without a column", "\x1B[24R", "\x1B[24R", {}},
      {"third number without ?", "\x1B[1;2;3R", "\x1B[1;2;3R", {}},
      {"attributes without a prefix", "\x1B[1c", "\x1B[1c", {}},
      {"a new escape ends the held one", "\x1B[2\x1B[5;5R", "\x1B[2", {A::CursorReport}},
      {"too long to be an answer", "\x1B[" + lots + ";1R", "\x1B[" + lots + ";1R", {}},
  };
  for (const Case& c : cases) {
    Filtered got = Filter(c.bytes);
    EXPECT_EQ(got.Keys, c.keys) << c.name;
    EXPECT_EQ(got.Answers, c.answers) << c.name;
  }
}

TEST(AnswerFilter, ACursorReportGivesItsPosition) {
  // The third number of the extended report, the 1, is not part of the position.
  EXPECT_EQ(Filter("\x1B[24;80R\x1B[?50;132;1R").Reports, (std::vector<std::string>{"24;80", "50;132"}));
}

TEST(AnswerFilter, AnAnswerSplitAcrossTakesIsStillOne) {
  AnswerFilter f;
  std::string keys;
  for (char c : std::string("\x1B[12;4")) EXPECT_EQ(f.Take(static_cast<uint8_t>(c), keys), TerminalAnswer::None);
  EXPECT_TRUE(f.Holding());
  EXPECT_EQ(f.Take('0', keys), TerminalAnswer::None);
  EXPECT_EQ(f.Take('R', keys), TerminalAnswer::CursorReport);
  EXPECT_EQ(keys, "");
  EXPECT_FALSE(f.Holding());
  // The digits 4 and 0 came in separate stretches, with Holding() asked in between, and still make
  // one number.
  EXPECT_EQ(f.Report().Col, 40);
}

}  // namespace
