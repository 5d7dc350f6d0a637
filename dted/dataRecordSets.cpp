/*
 * Static storage for the record arrays, one array per level, shared program-wide.
 */
#include "dataRecordDescription.h"

level1DataRecordDescription level1DataSet[dted::kLevel1RecordsInProgress];
level2DataRecordDescription level2DataSet[dted::kLevel2RecordsInProgress];
