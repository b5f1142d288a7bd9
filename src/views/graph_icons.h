#pragma once
// The small pictures of the graph's arrow and close buttons, painted so they stay
// sharp at any screen scale.

#include <QIcon>

enum class GraphIconKind { Up, Down, Left, Right, Close };

QIcon GraphIcon(GraphIconKind kind);
