// A line as it stands on the screen, left to right, for tests that check the reading order of a
// composed text. The order comes from Qt's own text layout (what a `Text` item draws), not from a
// second implementation of the bidirectional algorithm.
//
// The result is written so that a person can read it in a test: left-to-right runs as they stand;
// a right-to-left run in its own spelling (so Arabic words read normally), with the neutral
// characters at its two ends (spaces, punctuation, signs) put at the side where they stand. So
// "ج.م 15.00+" means the plus stands at the far right, after the digits:
//
//   visual_text(u"لبن abc")                     -> "abc لبن"
//   visual_text(u"لبن  \u2066+15.00\u2069 ج.م") -> "ج.م +15.00  لبن"
//
// Direction controls (marks, embeddings, isolates) draw nothing and are left out. GUI thread only
// (a QGuiApplication must exist for the font).
#pragma once

#include <QString>

#include <Qt>

namespace velto::ui {

// `direction` is the paragraph's: Auto takes it from the first strong character outside isolates,
// as a `Text` item does.
QString visual_text(const QString& logical, Qt::LayoutDirection direction = Qt::LayoutDirectionAuto);

}  // namespace velto::ui
