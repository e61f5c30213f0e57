// Texts that the user chose (memo and icon names, the password manager's
// folder names and item fields, stored texts put back into a form) written
// into page markup: as text, in attribute values and in links.
#pragma once

#include <string>
#include <string_view>

// "&", "<", ">" and "\"" become entities; every other byte stays, and so
// does a character reference that PassedReferenceLength passes: a name or
// form field value shows the character (a memo name on disk holding an
// emoji lists as one), and a form posts it back as the same reference.
// None of the four can be the second byte of a double-byte character, so
// the bytes are replaced one by one. A lead byte that ends the text alone
// (sjis::CharLength) is written "&#65533;", the character a browser shows
// for it, so it cannot take the first byte of what the page has next.
std::string EscapeHtml(std::string_view text);

// A stored text put into a text area: "&", "<", ">" and "\"" become
// entities (the quote too, though a text area would show it as it is: no
// escaper's output holds one it did not write), except the "&" of a
// character reference that PassedReferenceLength passes. The browser
// shows and posts back exactly the stored bytes (a passed reference as
// the character it names, which the browser sends as a reference again);
// written raw, a stored "&amp;" would come back as "&" and a
// "</textarea>" in the text would end the area and lose the rest on the
// next save.
std::string EscapeTextArea(std::string_view text);
