// Loads the window campaign into a program that Qt starts with QT_QPA_GENERIC_PLUGINS=seacampaign
// and this folder's build output on QT_PLUGIN_PATH (scripts/campaign.sh does both). Its settings
// come from the environment the script sets.
#include "CUiMonkey.h"

#include <QGenericPlugin>

class CCampaignPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "campaign.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        if (key.compare(QLatin1String("seacampaign"), Qt::CaseInsensitive) != 0)
            return nullptr;
        CUiMonkey::Options options;
        options.seed = qEnvironmentVariableIntValue("SEA_CAMPAIGN_SEED");
        options.steps = qEnvironmentVariableIsSet("SEA_CAMPAIGN_STEPS") ? qEnvironmentVariableIntValue("SEA_CAMPAIGN_STEPS") : 300;
        options.className = qEnvironmentVariable("SEA_CAMPAIGN_CLASS");
        options.document = qEnvironmentVariable("SEA_CAMPAIGN_DOCUMENT");
        options.folder = qEnvironmentVariable("SEA_CAMPAIGN_FOLDER");
        options.skip = qEnvironmentVariable("SEA_CAMPAIGN_SKIP");
        options.prepare = qEnvironmentVariable("SEA_CAMPAIGN_PREPARE");
        options.sibling = qEnvironmentVariable("SEA_CAMPAIGN_SIBLING");
        options.modelProgram = qEnvironmentVariable("SEA_CAMPAIGN_MODEL_PROGRAM");
        options.rowsDone = qEnvironmentVariable("SEA_CAMPAIGN_ROWS_DONE").split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Qt deletes the plugins' objects with the application.
        return new CUiMonkey(options);
    }
};

#include "CCampaignPlugin.moc"
