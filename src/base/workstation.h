#pragma once

#include <QString>

namespace kalawa {

// Eight upper-case hexadecimal digits that name this workstation, the same in
// every process on it: KALAWA_WORKSTATION_ID when set (tests play several
// workstations on one machine with it), otherwise the first eight digits of
// the machine id (/etc/machine-id). Empty when neither can be read.
QString workstationId();

// Where Kalawa keeps its own files (the modem trace files among them):
// KALAWA_DATA_DIR when set, otherwise the user's application data folder.
// Created when missing.
QString dataFolder();

} // namespace kalawa
