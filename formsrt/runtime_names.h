// The names and texts the forms runtime shows or registers, in one place.
#pragma once

namespace formsrt {

// Window classes, registered by the module that holds the runtime.
inline constexpr wchar_t kFormWindowClass[] = L"FormsRt.Form";
inline constexpr wchar_t kPictureBoxWindowClass[] = L"FormsRt.PictureBox";

// The report of a project that cannot be started.
inline constexpr wchar_t kStartFailureTitle[] = L"Forms runtime";
inline constexpr wchar_t kStartFailureIntro[] = L"The project cannot be started.";

// The member names a form answers to by late-bound call.
inline constexpr char16_t kShowMember[] = u"Show";

} // namespace formsrt
