// What the sleep detection asks of the status writer: the asleep status, chosen as if the member
// had picked it (the asleep item checked and clickable, and written from then on).
#pragma once

namespace mirabo {

class AsleepStatus {
 public:
  virtual void ChooseAsleep() = 0;

 protected:
  ~AsleepStatus() = default;
};

}  // namespace mirabo
