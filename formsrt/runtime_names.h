// The names and texts the forms runtime shows or registers, in one place.
#pragma once

namespace formsrt {

// Window classes, registered by the module that holds the runtime.
inline constexpr wchar_t kFormWindowClass[] = L"FormsRt.Form";
inline constexpr wchar_t kPictureBoxWindowClass[] = L"FormsRt.PictureBox";

// The runtime's reports: of a project that cannot be started, and of an error that a
// procedure raised and did not handle.
inline constexpr wchar_t kReportTitle[] = L"Forms runtime";
inline constexpr wchar_t kStartFailureIntro[] = L"The project cannot be started.";
inline constexpr wchar_t kProcedureErrorIntro[] =
    L"The project stopped on an error in a procedure.";

// The member names a form answers to by late-bound call.
inline constexpr char16_t kShowMember[] = u"Show";

} // namespace formsrt
