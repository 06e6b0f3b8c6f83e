#pragma once

#include <QString>

namespace ravelin::test {

// A file of the checkout the tests were built from, by its path from the checkout's top.
QString sourcePath(const QString& relative);

} // namespace ravelin::test
