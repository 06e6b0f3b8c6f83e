#include "repositories/suppliers/firestore_reorder_threshold_repository.h"

namespace ravelin {

QString FirestoreReorderThresholdRepository::documentId(const QString& variantId)
{
    return variantId.section(u'/', -1);
}

} // namespace ravelin
