#include "dataRecordDescription.h"

level1DataRecordDescription level1DataSet[dted::kLevel1MaxLines];
level2DataRecordDescription level2DataSet[dted::kLevel2MaxLines];
