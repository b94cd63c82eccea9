#include "core/TRVLoginManager.h"

#include "platform/Singletons.h"

TRVLoginManager &TRVLoginManager::sharedManager()
{
    static SingletonHolder<TRVLoginManager> holder;
    return holder.get();
}

TRVLoginManager::TRVLoginManager() = default;
TRVLoginManager::~TRVLoginManager() = default;

void TRVLoginManager::setConfigInfoModel(const TRVConfigInfoModel &model)
{
    m_configInfoModel = std::make_unique<TRVConfigInfoModel>(model);
}
