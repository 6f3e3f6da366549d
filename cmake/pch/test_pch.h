// Precompiled once for every test program (they reuse test_support's): the widgets'
// headers plus QtTest.
#pragma once

#include "qt_widgets_pch.h"

#include <QtTest/QtTest>
