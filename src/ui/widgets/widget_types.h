#pragma once
// Makes the widgets nameable in prefab documents.
namespace ruvo::engine {
class ComponentRegistry;
}

namespace ruvo::ui {

/// Adds every widget type to `registry`; types it already holds are left as they are, so
/// calling it again is harmless.
void RegisterWidgetTypes(engine::ComponentRegistry& registry);
/// RegisterWidgetTypes on the global registry.
void RegisterWidgetTypes();

}  // namespace ruvo::ui
