// fieldValue() and setFieldValue() live in the records layer; this header stays for callers that
// still include it from here.
#pragma once

#include "runtime/records/fieldvalue.h"
