#pragma once

#include "engine/web/CertificateHandler.h"

namespace VeViruzirudo {

// The certificate policy of the asset downloads: the platform's standard
// chain and host-name validation, and nothing looser. The engine checks
// before asking a handler, so accepting what reached us keeps that policy.
class MyCertificateHandler : public engine::CertificateHandler {
  ENGINE_OBJECT(MyCertificateHandler, engine::CertificateHandler)

 public:
  MyCertificateHandler() = default;
};

}  // namespace VeViruzirudo
