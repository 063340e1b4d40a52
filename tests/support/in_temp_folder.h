// A fresh temporary folder that is the working directory for one test.
#pragma once
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

class InTempFolder : public ::testing::Test {
 protected:
  testsupport::TempFolder folder_{"gr_files_"};
  testsupport::WorkingDirectory inFolder_{folder_.path()};
};
