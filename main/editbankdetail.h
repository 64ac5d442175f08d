// The bank details of a data set: one QzS92 record per set number in the program directory,
// edited with the form "Bank details" from the data-set form, and read by printouts for the set
// in use in this run.
#pragma once

#include <memory>

namespace rt {
class Window;
}

namespace orva {

// Runs the bank-details form for the set whose number is in the thread's QzS90 buffer. The
// set's QzS92 record is created (empty) when it has none, also when the user then cancels.
void EditBankDetail();

// The form as EditBankDetail() opens it, nothing read (the language build captures its texts).
std::unique_ptr<rt::Window> declareEditBankDetail();

// Reads the first QzS92 record of set `number` into the thread's S92() buffer; with `create`,
// adds an empty one when there is none. False when there is none (and none was added) or the
// file cannot be used; the buffer then holds only the number.
bool fetchBankDetail(int number, bool create);

// The bank details printouts show: those of the set chosen in this run (dataSetNumberInUse),
// never of another session's choice. False when no set is in use or it has no bank details.
bool fetchBankDetailInUse();

} // namespace orva
