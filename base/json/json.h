// The JSON layer in one include: Value, parse(), the sources, Writer, and typed records.
#pragma once

#include "base/json/error.h"
#include "base/json/reader.h"
#include "base/json/record.h"
#include "base/json/value.h"
#include "base/json/writer.h"
