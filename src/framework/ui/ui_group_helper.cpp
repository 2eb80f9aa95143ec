/*
 * Defines the helper base's virtual destructor in one source file.
 */
#include "framework/ui/ui_group_helper.h"

namespace ruvo::framework {

UIGroupHelperBase::~UIGroupHelperBase() = default;

}  // namespace ruvo::framework
