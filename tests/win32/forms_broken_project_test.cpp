// Broken projects built in test memory: each is rejected with the record or offset
// and the rule it breaks, without a read past the image (which would fault), and
// without a window left behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "formats/format_error.h"
#include "formsrt/error_report.h"
#include "formsrt/project_error.h"
#include "formsrt/project_loader.h"
#include "tests/win32/forms_test_project.h"

namespace tavimore::testing {
namespace {

using formsrt::ProjectDescriptor;

// Loads projects that were broken on purpose and checks how the loader turns them down. Each case
// table pairs a function that breaks a fresh TestProject with the words or offset expected.
// rejection_of then runs the loader and folds its outcome into one Rejection: a ProjectError fills
// only the text, while a FormatError sets the flag, the offset and the rule. After the load, the
// tests also count this thread's windows, which must be none.
struct Rejection {
  std::string record_and_rule; // a ProjectError's text
  bool format_error = false;
  std::size_t offset = 0;
  std::string rule;
};

// An accepted project gives the text "accepted", which begins with no expected record name, so the
// checks on the text fail. An exception of another type passes through to the test framework.
Rejection rejection_of(const ProjectDescriptor *descriptor, const formsrt::ImageRange &image) {
  try {
    formsrt::load_startup_form(descriptor, image);
  } catch (const formsrt::ProjectError &error) {
    return {error.what()};
  } catch (const formats::FormatError &error) {
    // The text stays empty here, so a test that expects a named record does not mistake a stream
    // error for it.
    return {{}, true, error.offset(), error.rule()};
  }
  return {"accepted"};
}

BOOL CALLBACK count_window(HWND, LPARAM counter) {
  ++*reinterpret_cast<int *>(counter);
  // TRUE keeps the enumeration going; FALSE would stop it after the first window.
  return TRUE;
}

int windows_of_this_thread() {
  int count = 0;
  // The enumeration gives the thread's top-level windows, not their children. The count is
  // absolute, so a window that an earlier test left open would show here too.
  EnumThreadWindows(GetCurrentThreadId(), count_window, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Turns an image address into a record pointer without reading it, so a case can point a reference
// at or near the image's end.
template <typename T> T *at(const std::uint8_t *address) {
  return reinterpret_cast<T *>(const_cast<std::uint8_t *>(address));
}

// The function returns a descriptor pointer because the first case moves the descriptor itself;
// the others change records in place and return the usual one. The record name must open the error
// text, while the rule words may stand anywhere after it.
struct BrokenRecordCase {
  const char *name;
  // Breaks the project; gives the descriptor to start from.
  std::function<const ProjectDescriptor *(TestProject &, TestRecords &)> breaks;
  const char *record;
  const char *rule_words;
};

const ProjectDescriptor *same(TestRecords &r) {
  return &r.descriptor;
}

const BrokenRecordCase kBrokenRecords[] = {
    {"descriptor across the image's end",
     [](TestProject &p, TestRecords &) {
       // One byte later than the last place where a descriptor fits, so only its final byte lies
       // outside.
       return at<const ProjectDescriptor>(p.image_end() - sizeof(ProjectDescriptor) + 1);
     },
     "project descriptor", "outside the program image"},
    {"signature",
     [](TestProject &, TestRecords &r) {
       r.descriptor.signature[3] ^= 0x20;
       return same(r);
     },
     "project descriptor", "signature"},
    {"start-up procedure",
     [](TestProject &, TestRecords &r) {
       // The address is a valid one inside the image, so the load can fail only because the
       // reference is not 0.
       r.descriptor.startup_procedure = &r.object_record;
       return same(r);
     },
     "project descriptor", "start-up procedure reference is not 0"},
    {"no form",
     [](TestProject &, TestRecords &r) {
       r.descriptor.form_count = 0;
       return same(r);
     },
     "project descriptor", "form count is 0"},
    {"table of forms outside",
     [](TestProject &p, TestRecords &r) {
       r.descriptor.forms = at<const formsrt::TableOfFormsEntry>(p.image_end());
       return same(r);
     },
     "table of forms", "outside the program image"},
    {"form count beyond the image",
     [](TestProject &, TestRecords &r) {
       // The table still starts inside the image, but 60000 entries of 80 bytes need 4,800,000
       // bytes. The length must therefore be checked as well as the start.
       r.descriptor.form_count = 60000;
       return same(r);
     },
     "table of forms", "outside the program image"},
    {"entry size",
     [](TestProject &, TestRecords &r) {
       r.form_entry.entry_size = 79;
       return same(r);
     },
     "table of forms", "entry size is 79, not 80"},
    {"window description outside",
     [](TestProject &p, TestRecords &r) {
       r.form_entry.description = p.image_end();
       return same(r);
     },
     "window description", "outside the program image"},
    {"window description one byte too long",
     [](TestProject &, TestRecords &r) {
       // The description ends where the image ends, so one byte more already crosses the limit.
       ++r.form_entry.description_length;
       return same(r);
     },
     "window description", "outside the program image"},
    {"form identifier",
     [](TestProject &, TestRecords &r) {
       r.form_entry.form_id.data1 ^= 1;
       return same(r);
     },
     "table of forms", "form identifier differs"},
    {"project information outside",
     [](TestProject &p, TestRecords &r) {
       // The first four bytes lie inside and the rest do not, so a check of the start address
       // alone would let this through.
       r.descriptor.project_info = at<const formsrt::ProjectInformation>(p.image_end() - 4);
       return same(r);
     },
     "project information", "outside the program image"},
    {"object table outside",
     [](TestProject &p, TestRecords &r) {
       r.information.object_table = at<const formsrt::ObjectTable>(p.image_end());
       return same(r);
     },
     "object table", "outside the program image"},
    {"no object",
     [](TestProject &, TestRecords &r) {
       r.object_table.object_count = 0;
       return same(r);
     },
     "object table", "object count is 0"},
    {"object entries across the image's end",
     [](TestProject &p, TestRecords &r) {
       r.object_table.objects = at<const formsrt::ObjectEntry>(p.image_end() - 8);
       return same(r);
     },
     "object entries", "outside the program image"},
    {"object name outside",
     [](TestProject &p, TestRecords &r) {
       r.object_entry.name = at<const char>(p.image_end());
       return same(r);
     },
     "object entry's name", "outside the program image"},
    {"object name without its zero byte",
     [](TestProject &p, TestRecords &r) {
       // The name starts inside the image, but neither byte left is zero, so the search for the
       // end must stop at the image's limit.
       r.object_entry.name = at<const char>(p.image_end() - 2); // the last two markers
       return same(r);
     },
     "object entry's name", "has no zero byte inside the program image"},
    {"no object named after the form",
     [](TestProject &, TestRecords &r) {
       // This name is readable and ends properly, so the rejection comes from comparing it with
       // the form's name.
       r.object_entry.name = r.other_name;
       return same(r);
     },
     "object table", "holds no object entry named Form1"},
    {"object record across the image's end",
     [](TestProject &p, TestRecords &r) {
       // Twenty bytes lie inside, so a record that begins well can still run over the end.
       r.object_entry.object_record = at<const formsrt::ObjectRecord>(p.image_end() - 20);
       return same(r);
     },
     "object record", "outside the program image"},
};

// The fixture's records hold, up to the object record, which the event binding
// takes further than this small project goes: so each case fails by its break.
TEST(BrokenProjectTest, UnbrokenProjectIsFollowedUpToTheFormsEvents) {
  TestProject project;
  const std::string text =
      rejection_of(&project.records().descriptor, project.image()).record_and_rule;
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with these words.
  EXPECT_EQ(text.rfind("object record: ", 0), 0u) << text;
  EXPECT_EQ(text.find("outside the program image"), std::string::npos) << text;
  EXPECT_EQ(windows_of_this_thread(), 0);
}

TEST(BrokenProjectTest, EachBrokenRecordIsNamedWithItsRule) {
  for (const BrokenRecordCase &c : kBrokenRecords) {
    SCOPED_TRACE(c.name);
    // A new project for each case keeps one break from hiding the next.
    TestProject project;
    const ProjectDescriptor *descriptor = c.breaks(project, project.records());
    const std::string text = rejection_of(descriptor, project.image()).record_and_rule;
    EXPECT_EQ(text.rfind(std::string(c.record) + ": ", 0), 0u) << text;
    EXPECT_NE(text.find(c.rule_words), std::string::npos) << text;
    // A rejected load must leave no window, however far it got before it failed.
    EXPECT_EQ(windows_of_this_thread(), 0);
  }
}

// The offset of the picture stream in the small form's window description.
std::size_t picture_stream_offset(TestProject &project) {
  // Parses the description as it stands, so it must run before the description is broken. The
  // result counts from the description's first byte and can be used as an index into it.
  const auto description = formats::read_window_description(project.description());
  const auto &picture = std::get<formats::PictureValue>(
      description.children.at(0).find(formats::picture_box_property::Picture)->value);
  return picture.offset;
}

struct BrokenStreamCase {
  const char *name;
  // Breaks the stream; gives the offset the rejection must name.
  std::function<std::size_t(TestProject &)> breaks;
  const char *rule_words;
};

const BrokenStreamCase kBrokenStreams[] = {
    {"header signature",
     [](TestProject &p) {
       // The second byte is changed, yet the offset expected is 0: the error names where the
       // signature starts, not the byte that differs.
       p.description()[1] = 0;
       return std::size_t{0};
     },
     "header signature"},
    {"last marker",
     [](TestProject &p) {
       p.description().back() = 0x02;
       return p.description().size() - 1;
     },
     "end-of-form marker"},
    {"picture stream magic",
     [](TestProject &p) {
       // The offset is looked up before the byte changes, because the lookup parses the same
       // description.
       const std::size_t at = picture_stream_offset(p);
       p.description()[at] ^= 1;
       return at;
     },
     "picture stream magic"},
};

TEST(BrokenProjectTest, EachBrokenStreamIsNamedWithItsOffsetAndRule) {
  for (const BrokenStreamCase &c : kBrokenStreams) {
    SCOPED_TRACE(c.name);
    TestProject project;
    // The break runs before the load and also returns the offset that the load must report.
    const std::size_t offset = c.breaks(project);
    const Rejection rejection = rejection_of(&project.records().descriptor, project.image());
    // Stops here if a record was rejected instead, and prints its text, since the offset and rule
    // would then be only defaults.
    ASSERT_TRUE(rejection.format_error) << rejection.record_and_rule;
    EXPECT_EQ(rejection.offset, offset);
    EXPECT_NE(rejection.rule.find(c.rule_words), std::string::npos) << rejection.rule;
    EXPECT_EQ(windows_of_this_thread(), 0);
  }
}

TEST(BrokenProjectTest, LabelAlignmentOutsideItsThreeValuesNamesTheLabel) {
  // The value is changed in the parsed description before the project is built from it, so the
  // stored stream stays well formed and only the alignment is wrong.
  formats::WindowDescription description = small_form();
  auto &label = description.children.at(1);
  for (auto &property : label.properties)
    if (property.id == formats::label_property::Alignment)
      property.value = std::uint8_t{3};
  TestProject project(description);
  const Rejection rejection = rejection_of(&project.records().descriptor, project.image());
  // The failure arrives as a ProjectError that names the control, so the text is filled and there
  // is no offset to compare.
  EXPECT_EQ(rejection.record_and_rule.rfind("Label1: Alignment 3", 0), 0u)
      << rejection.record_and_rule << rejection.rule;
  EXPECT_EQ(windows_of_this_thread(), 0);
}

TEST(BrokenProjectTest, ReportNamesTheRecordOrTheOffsetAndTheRule) {
  struct Case {
    const char *name;
    // Throws the error instead of handing it over, so it is caught as std::exception and the
    // report must tell the two types apart by itself.
    std::function<void()> fails;
    const wchar_t *names;
  };
  const Case cases[] = {
      {"record", [] { throw formsrt::ProjectError("table of forms", "entry size is 79, not 80"); },
       L"table of forms: entry size is 79, not 80"},
      {"stream", [] { throw formats::FormatError(93, "record size 9 is below the least"); },
       L"window description, offset 93: record size 9 is below the least"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.fails();
    } catch (const std::exception &error) {
      const std::wstring text = formsrt::start_failure_text(error);
      // Looks for the words anywhere, so the report may put other text around them.
      EXPECT_NE(text.find(c.names), std::wstring::npos);
    }
  }
}

} // namespace
} // namespace tavimore::testing
