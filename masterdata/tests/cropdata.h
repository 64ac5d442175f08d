// Crops, varieties, grades, pack codes and counts written straight into the data set, for the
// crop windows' tests. Each opens and closes its file, so it may run before a window opens.
#pragma once

#include <QMenu>
#include <QApplication>

#include <gtest/gtest.h>

#include "base/dictionary/farmfiles.h"
#include "masterdatafixture.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"

namespace mdtest {

// A crop; returns its number.
inline quint32 addCrop(const char *code, const char *description, bool counts = true)
{
    EXPECT_TRUE(RELATE_MrCrop().open());
    ACCESS_MrCrop().primeRecord();
    setText(CROP().CropCode, code);
    setText(CROP().Description, description);
    CROP().ThisCropUsesPackCodes = 1;
    CROP().ThisCropUsesCounts = counts ? 1 : 0;
    EXPECT_TRUE(RELATE_MrCrop().insert());
    const quint32 number = CROP().CropNumber;
    RELATE_MrCrop().close();
    return number;
}

// The crop with `number` into the MrCrop buffer, as the crop list leaves it for its lists.
inline void takeCrop(quint32 number)
{
    ASSERT_TRUE(ACCESS_MrCrop().open());
    CROP().CropNumber = number;
    ASSERT_TRUE(ACCESS_MrCrop().fetch(ACCESS_MrCrop().file().decl().keyIndex("Crop:CropNumberKey")));
    ACCESS_MrCrop().close();
}

inline void addGrade(const char *code, const char *description, quint32 crop)
{
    ASSERT_TRUE(RELATE_MrGrade().open());
    ACCESS_MrGrade().primeRecord();
    setText(GRADE().GradeCode, code);
    setText(GRADE().Description, description);
    GRADE().CropNumber = crop;
    ASSERT_TRUE(RELATE_MrGrade().insert());
    RELATE_MrGrade().close();
}

inline void addVariety(const char *code, const char *description, quint32 crop)
{
    ASSERT_TRUE(RELATE_MrCropV().open());
    ACCESS_MrCropV().primeRecord();
    setText(CROPV().VarietyCode, code);
    setText(CROPV().Description, description);
    CROPV().CropNumber = crop;
    ASSERT_TRUE(RELATE_MrCropV().insert());
    RELATE_MrCropV().close();
}

inline void addPack(const char *crop, const char *code, const char *description)
{
    ASSERT_TRUE(RELATE_MrPack().open());
    ACCESS_MrPack().primeRecord();
    setText(PACK().CropCode, crop);
    setText(PACK().PackCode, code);
    setText(PACK().Description, description);
    ASSERT_TRUE(RELATE_MrPack().insert());
    RELATE_MrPack().close();
}

inline void addCount(const char *crop, const char *pack, const char *code, const char *description)
{
    ASSERT_TRUE(RELATE_MrCount().open());
    ACCESS_MrCount().primeRecord();
    setText(CNT().CropCode, crop);
    setText(CNT().PackCode, pack);
    setText(CNT().CountCode, code);
    setText(CNT().Description, description);
    ASSERT_TRUE(RELATE_MrCount().insert());
    RELATE_MrCount().close();
}

} // namespace mdtest
