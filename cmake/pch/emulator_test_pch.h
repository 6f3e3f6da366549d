// Precompiled once for the emulator's tests: its headers plus QtTest.
#pragma once

#include "emulator_pch.h"

#include <QtTest/QtTest>
