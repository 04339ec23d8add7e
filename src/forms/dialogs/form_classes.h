// The window classes the generated forms name in their templates: the dialog classes "EditDlg" and
// "ViewDlg" (the default dialog procedure with the dialog's extra bytes), the edit superclasses
// "IntegerEdit" and "RealEdit" (which refuse characters a number cannot hold) and the button
// superclass "TAVButton" (which reports getting the focus to its dialog, for the field-help
// status line). The application registers them at start-up; so does the form previewer.
#pragma once

namespace varo {

// Registers the classes that are not registered yet, in order, and the PIN dialog resource.
// Stops at the first failure with its message box (caption "VARO") and returns false.
[[nodiscard]] bool RegisterFormClasses();

}  // namespace varo
