// The fields of the calling thread's record buffers by their dictionary names ("LAND:DESCRIPTION",
// any letter case): how the support tools evaluate an expression over the records as they stand.
#pragma once

#include "runtime/core/filterexpression.h"
#include "zrv01_export.h"

namespace zrv01 {

class ORVA_ZRV01_EXPORT CurrentRecordFields : public rt::FilterResolver
{
public:
    int field(const QString &name) override;
    QVariant value(int field) const override;
    bool isText(int field) const override;
};

} // namespace zrv01
