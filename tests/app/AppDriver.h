// The program driver held as a member of a test object.
#pragma once

#include "ProgramDriver.h"

using AppDriver = ProgramDriver;
