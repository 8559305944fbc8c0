// Windows only: COM on the UI thread as a single-threaded apartment, entered before the
// QGuiApplication exists (Qt's own OLE use for the clipboard and drag and drop then joins it) and
// left when the object goes. A failed entry is not an error: the program runs without it and does
// not leave an apartment it never entered.
#pragma once

namespace velto::runner::windows {

class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool entered_ = false;
};

}  // namespace velto::runner::windows
