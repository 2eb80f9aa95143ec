#pragma once
// Makes the built-in form components nameable in prefab documents.
namespace ruvo::engine {
class ComponentRegistry;
}

namespace Ruvo {

/// Adds LoadingForm, UIFadeForm, DialogForm and GameDataComponent to `registry`; types it
/// already holds are left as they are, so calling it again is harmless.
void RegisterBuiltinFormTypes(ruvo::engine::ComponentRegistry& registry);
/// RegisterBuiltinFormTypes on the global registry.
void RegisterBuiltinFormTypes();

}  // namespace Ruvo
