// Tavimore.exe's version record and icon group, read through the platform's own
// version and icon functions from the executable beside this program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "resources/version_values.h"

namespace {

// Keeps the test program's directory with its trailing separator and adds the file name, so the
// result does not depend on the current directory. `n` leaves out the terminating zero.
std::wstring tavimore_path() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"Tavimore.exe";
}

// Widens one char at a time, which is right for ASCII only. Multi-byte text would come out wrong.
std::wstring widen(std::string_view ascii) {
  return {ascii.begin(), ascii.end()};
}

// Reads the version record into memory before each test. A fatal failure in SetUp keeps the test
// body from running on an empty record.
class TavimoreVersion : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring path = tavimore_path();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version record, error " << GetLastError();
    record_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, record_.data()));
  }

  // The value at `query`, or nullptr where the record has none.
  const void *query(const std::wstring &path, UINT *length = nullptr) {
    void *value = nullptr;
    UINT n = 0;
    // A failed lookup is turned into nullptr, which the tests use as "not there". The pointer
    // leads into record_, so it is valid only while that buffer stays unchanged.
    if (!VerQueryValueW(record_.data(), path.c_str(), &value, &n))
      value = nullptr;
    // The unit depends on the query: bytes for the fixed part and the translation list, characters
    // for the strings.
    if (length)
      *length = n;
    return value;
  }

  std::vector<BYTE> record_;
};

TEST_F(TavimoreVersion, FixedPartGivesFileAndProductVersion1000) {
  UINT length = 0;
  const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(query(L"\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The high word is the major number: MAKELONG(0, 1) is 0x00010000, which reads as 1.0. The zero
  // in the LS half makes it 1.0.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(TavimoreVersion, TranslationListHoldsOnlyUsEnglishInUnicode) {
  UINT length = 0;
  const auto *pairs = static_cast<const WORD *>(query(L"\\VarFileInfo\\Translation", &length));
  ASSERT_NE(pairs, nullptr);
  // Four bytes is exactly one pair of language and code page, so a second translation would fail
  // here.
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(pairs[0], 0x0409);
  EXPECT_EQ(pairs[1], 0x04B0);
}

TEST_F(TavimoreVersion, StringBlockGivesTheSixStrings) {
  const struct {
    const wchar_t *key;
    std::wstring value;
  } strings[] = {{L"CompanyName", widen(tavimore::version_values::kCompanyName)},
                 {L"ProductName", L"Tavimore"},
                 {L"FileVersion", L"1.00"},
                 {L"ProductVersion", L"1.00"},
                 {L"InternalName", L"Tavimore"},
                 {L"OriginalFilename", L"Tavimore.exe"}};
  for (const auto &s : strings) {
    SCOPED_TRACE(s.key);
    UINT length = 0;
    // The block's name is the translation pair in hex, language 0409 and code page 04B0. It has to
    // match the pair in the translation list.
    const auto *text = static_cast<const wchar_t *>(
        query(std::wstring(L"\\StringFileInfo\\040904B0\\") + s.key, &length));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text), s.value);
    EXPECT_EQ(length, s.value.size() + 1); // characters with the terminating zero
  }
}

TEST_F(TavimoreVersion, OtherLanguagesAndCodePagesFindNoString) {
  // Variations on 040904B0: another language, another code page, both changed, or the two halves
  // swapped. The lookup must not fall back to the block that exists.
  const wchar_t *blocks[] = {L"040704B0", L"080904B0", L"000004B0", L"040904E4",
                             L"04090000", L"000004E4", L"04B00409"};
  for (const wchar_t *block : blocks)
    for (const wchar_t *key : {L"CompanyName", L"ProductName", L"FileVersion"}) {
      const std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + key;
      EXPECT_EQ(query(path), nullptr) << "found " << std::string(path.begin(), path.end());
    }
}

// The executable mapped for its resources only.
class TavimoreIcon : public ::testing::Test {
protected:
  void SetUp() override {
    // Mapped as data, the program is not run and its imports are not loaded, so the icon tests do
    // not need the runtime.
    module_ = LoadLibraryExW(tavimore_path().c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    // TearDown runs even after SetUp has failed, when there is no module to free.
    if (module_)
      FreeLibrary(module_);
  }

  // A resource's bytes, empty where the module has none.
  std::vector<BYTE> resource(WORD id, const wchar_t *type) {
    HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
    if (!found)
      return {};
    // LockResource gives a pointer into the mapped module and needs no unlock. The bytes are
    // copied, so the result outlives the module.
    const auto *bytes = static_cast<const BYTE *>(LockResource(LoadResource(module_, found)));
    return {bytes, bytes + SizeofResource(module_, found)};
  }

  HMODULE module_ = nullptr;
};

// A size and colour request, with the image the platform should choose for it.
struct IconSize {
  int side;
  UINT flags;
  WORD image_id;
};
const IconSize kIconSizes[] = {
    {32, LR_DEFAULTCOLOR, 30002}, {16, LR_DEFAULTCOLOR, 30003}, {32, LR_MONOCHROME, 30001}};

#pragma pack(push, 2)
// Packing to 2 keeps a GroupEntry at 14 bytes. With default alignment its DWORD would pad it to
// 16, and the second and later entries would be read from the wrong place.
struct GroupHead {
  WORD reserved, kind, count;
};
struct GroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupHead) == 6 && sizeof(GroupEntry) == 14);

// The icon's size as the platform sees it, from its mask.
SIZE icon_size(HICON icon) {
  // GetIconInfo creates new bitmaps that the caller must delete. A failure gives 0 by 0, which the
  // size checks then report.
  ICONINFO info{};
  if (!GetIconInfo(icon, &info))
    return {0, 0};
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  const bool mask_only = info.hbmColor == nullptr; // a two-colour icon keeps both halves here
  DeleteObject(info.hbmMask);
  if (info.hbmColor)
    DeleteObject(info.hbmColor);
  // A two-colour icon of side 32 has a 32 by 64 mask, so half its height is the icon's height.
  return {mask.bmWidth, mask_only ? mask.bmHeight / 2 : mask.bmHeight};
}

TEST_F(TavimoreIcon, GroupEntrySizesEqualTheirImages) {
  const std::vector<BYTE> group = resource(1, RT_GROUP_ICON);
  // 6 + 3 * 14 = 48 bytes. This also makes it valid to read three entries below.
  ASSERT_EQ(group.size(), sizeof(GroupHead) + 3 * sizeof(GroupEntry));
  const auto *head = reinterpret_cast<const GroupHead *>(group.data());
  EXPECT_EQ(head->kind, 1);
  ASSERT_EQ(head->count, 3);
  const auto *entries = reinterpret_cast<const GroupEntry *>(head + 1);
  for (int i = 0; i < head->count; ++i) {
    SCOPED_TRACE(entries[i].id);
    // A missing image comes back empty, so an entry with a wrong id fails here as well.
    EXPECT_EQ(resource(entries[i].id, RT_ICON).size(), entries[i].bytes);
  }
}

TEST_F(TavimoreIcon, GroupGivesAnIconOfEachSize) {
  const std::vector<BYTE> group = resource(1, RT_GROUP_ICON);
  ASSERT_FALSE(group.empty());
  for (const IconSize &s : kIconSizes) {
    SCOPED_TRACE(s.image_id);
    // Does the platform's work in separate steps: choose an id from the group, fetch that image,
    // build the icon. A failure then shows which step went wrong. The const_cast is needed because
    // the function takes a non-const pointer.
    const int id = LookupIconIdFromDirectoryEx(const_cast<BYTE *>(group.data()), TRUE, s.side,
                                               s.side, s.flags);
    EXPECT_EQ(id, s.image_id);
    std::vector<BYTE> image = resource(static_cast<WORD>(id), RT_ICON);
    ASSERT_FALSE(image.empty());
    HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                          0x00030000, s.side, s.side, s.flags);
    ASSERT_NE(icon, nullptr);
    const SIZE size = icon_size(icon);
    EXPECT_EQ(size.cx, s.side);
    EXPECT_EQ(size.cy, s.side);
    DestroyIcon(icon);
  }
}

TEST_F(TavimoreIcon, LoadImageGivesAnIconOfEachSize) {
  for (const IconSize &s : kIconSizes) {
    SCOPED_TRACE(s.image_id);
    // The same choice and creation in one call. Without LR_SHARED the icon belongs to the test,
    // which destroys it.
    auto icon = static_cast<HICON>(
        LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, s.side, s.side, s.flags));
    ASSERT_NE(icon, nullptr) << "error " << GetLastError();
    const SIZE size = icon_size(icon);
    EXPECT_EQ(size.cx, s.side);
    EXPECT_EQ(size.cy, s.side);
    DestroyIcon(icon);
  }
}

// Draws `icon` on a filled 32-bit bitmap and reads back the pixels, top-down.
std::vector<DWORD> drawn_over(HICON icon, int side, COLORREF background) {
  BITMAPINFO info{};
  // The negative height makes the rows run top-down, and 32-bit pixels need no row padding, so
  // pixel (x, y) is at y * side + x.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), side, -side, 1, 32, BI_RGB};
  void *bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(background);
  const RECT all{0, 0, side, side};
  FillRect(dc, &all, brush);
  DrawIconEx(dc, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
  // GDI may still hold drawing calls in a batch. They must be finished before the bitmap's memory
  // is read directly.
  GdiFlush();
  const auto *pixels = static_cast<const DWORD *>(bits);
  // Copied now because deleting the bitmap frees `bits`.
  std::vector<DWORD> out(pixels, pixels + side * side);
  DeleteObject(brush);
  // A bitmap cannot be deleted while it is selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

TEST_F(TavimoreIcon, PictureCoversTheMiddleAndLetsTheBackgroundThroughAtTheCorners) {
  // Red and blue are equal, so the value is the same whether red or blue is the low byte. COLORREF
  // and DIB pixels differ in just that.
  const COLORREF background = RGB(255, 0, 255);
  const DWORD background_pixel = 0x00FF00FF; // as a 32-bit DIB stores it
  for (const IconSize &s : kIconSizes) {
    SCOPED_TRACE(s.image_id);
    auto icon = static_cast<HICON>(
        LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, s.side, s.side, s.flags));
    ASSERT_NE(icon, nullptr);
    const std::vector<DWORD> pixels = drawn_over(icon, s.side, background);
    DestroyIcon(icon);
    const int last = s.side - 1;
    // For side 16, `last` is 15 and the bottom right pixel is 15 * 16 + 15 = 255. The comparisons
    // mask off the top byte, which carries no colour.
    const std::pair<int, int> corners[] = {{0, 0}, {last, 0}, {0, last}, {last, last}};
    for (const auto &[x, y] : corners)
      EXPECT_EQ(pixels[y * s.side + x] & 0xFFFFFF, background_pixel) << x << "," << y;
    EXPECT_NE(pixels[s.side / 2 * s.side + s.side / 2] & 0xFFFFFF, background_pixel);
  }
}

} // namespace
