#pragma once
// Editor hints carried as plain data: they say how an editor groups and hides fields and have no
// effect at run time.

#include <string>

namespace kit {

struct FoldoutAttribute {
  FoldoutAttribute(std::string name, bool foldout = false) : Name(std::move(name)), Foldout(foldout) {}
  std::string Name;
  bool Foldout;
};

struct HideInInspectorIf {
  HideInInspectorIf(std::string propertyToCheck, bool hideInInspector = true)
      : PropertyToCheck(std::move(propertyToCheck)), HideInInspector(hideInInspector) {}
  std::string PropertyToCheck;  ///< name of a boolean field of the same component
  bool HideInInspector;
};

struct ShowInInspectorIf : HideInInspectorIf {
  explicit ShowInInspectorIf(std::string propertyToCheck) : HideInInspectorIf(std::move(propertyToCheck), false) {}
};

}  // namespace kit
