// 升级脚本三：部门、设备与计量器具、条码规则、协议价格、调拨确认
[DB]
// 部门资料 BM_BM
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00002','BM_BM','部门资料','1','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',1,'BM','varchar',30,0,'F','','编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',2,'MC','varchar',100,0,'T','','名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',3,'DZ','varchar',255,0,'T','','地址')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',4,'DH','varchar',50,0,'T','','电话')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',5,'LXR','varchar',50,0,'T','','联系人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',6,'LX','varchar',20,0,'T','','部门类型')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',7,'FL','varchar',30,0,'T','','上级编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',8,'CC','int',0,0,'T','','级次')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',9,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',10,'XZ','varchar',1,0,'T','default ''F''','选择')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',11,'DataFile','varchar',255,0,'T','','门店上传数据文件')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',12,'JP','varchar',50,0,'T','','简拼')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',13,'MZ','varchar',100,0,'T','','名字')
[DB]
create table BM_BM(BM varchar(30) not null,MC varchar(100) null,DZ varchar(255) null,DH varchar(50) null,LXR varchar(50) null,LX varchar(20) null,FL varchar(30) null,CC integer null,QY_FLAG varchar(1) default 'T',XZ varchar(1) default 'F',DataFile varchar(255) null,JP varchar(50) null,MZ varchar(100) null,constraint BM_BM_INDEX primary key(BM))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00002','BM_BM','部门资料','1','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',1,'BM','varchar',30,0,'F','','编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',2,'MC','varchar',100,0,'T','','名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',3,'DZ','varchar',255,0,'T','','地址')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',4,'DH','varchar',50,0,'T','','电话')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',5,'LXR','varchar',50,0,'T','','联系人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',6,'LX','varchar',20,0,'T','','部门类型')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',7,'FL','varchar',30,0,'T','','上级编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',8,'CC','int',0,0,'T','','级次')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',9,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',10,'XZ','varchar',1,0,'T','default ''F''','选择')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',11,'DataFile','varchar',255,0,'T','','门店上传数据文件')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',12,'JP','varchar',50,0,'T','','简拼')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_BM',13,'MZ','varchar',100,0,'T','','名字')
// 设备信息表 GSP_SBXX
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00154','GSP_SBXX','设备信息表','5','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',1,'ID','identity',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',2,'BMBM','varchar',255,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',3,'BMMC','varchar',255,0,'T','','部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',4,'SBBH','varchar',255,0,'T','','设备编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',5,'SBMC','varchar',255,0,'T','','设备名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',6,'XHGG','varchar',255,0,'T','','型号规格')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',7,'SCCJ','varchar',255,0,'T','','生产厂家')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',8,'GZJG','varchar',255,0,'T','','购置价格')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',9,'GZRQ','varchar',255,0,'T','','购置日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',10,'QYRQ','varchar',255,0,'T','','启用日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',11,'PZDD','varchar',255,0,'T','','配置地点')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',12,'SBYT','varchar',255,0,'T','','设备用途')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',13,'SYZT','varchar',255,0,'T','','使用状态')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',14,'FZR','varchar',255,0,'T','','负责人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',15,'CZY','varchar',255,0,'T','','操作员')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',16,'BZ','varchar',255,0,'T','','备注')
[DB]
create table GSP_SBXX(ID integer generated by default as identity not null,BMBM varchar(255) null,BMMC varchar(255) null,SBBH varchar(255) null,SBMC varchar(255) null,XHGG varchar(255) null,SCCJ varchar(255) null,GZJG varchar(255) null,GZRQ varchar(255) null,QYRQ varchar(255) null,PZDD varchar(255) null,SBYT varchar(255) null,SYZT varchar(255) null,FZR varchar(255) null,CZY varchar(255) null,BZ varchar(255) null,constraint GSP_SBXX_INDEX primary key(ID)) with (fillfactor=100)
create table GSP_SBXX(ID integer,BMBM varchar(255) null,BMMC varchar(255) null,SBBH varchar(255) null,SBMC varchar(255) null,XHGG varchar(255) null,SCCJ varchar(255) null,GZJG varchar(255) null,GZRQ varchar(255) null,QYRQ varchar(255) null,PZDD varchar(255) null,SBYT varchar(255) null,SYZT varchar(255) null,FZR varchar(255) null,CZY varchar(255) null,BZ varchar(255) null,constraint GSP_SBXX_INDEX primary key(ID))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00154','GSP_SBXX','设备信息表','5','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',1,'ID','identity',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',2,'BMBM','varchar',255,0,'T','','部门编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',3,'BMMC','varchar',255,0,'T','','部门')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',4,'SBBH','varchar',255,0,'T','','设备编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',5,'SBMC','varchar',255,0,'T','','设备名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',6,'XHGG','varchar',255,0,'T','','型号规格')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',7,'SCCJ','varchar',255,0,'T','','生产厂家')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',8,'GZJG','varchar',255,0,'T','','购置价格')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',9,'GZRQ','varchar',255,0,'T','','购置日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',10,'QYRQ','varchar',255,0,'T','','启用日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',11,'PZDD','varchar',255,0,'T','','配置地点')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',12,'SBYT','varchar',255,0,'T','','设备用途')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',13,'SYZT','varchar',255,0,'T','','使用状态')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',14,'FZR','varchar',255,0,'T','','负责人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',15,'CZY','varchar',255,0,'T','','操作员')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBXX',16,'BZ','varchar',255,0,'T','','备注')
// 设备使用记录 GSP_SBSYJL
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00155','GSP_SBSYJL','设备使用记录','5','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',1,'ID','identity',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',2,'SBID','int',0,0,'T','','设备标识')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',3,'JLRQ','datetime',0,0,'T','','记录日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',4,'KSSJ','varchar',255,0,'T','','开始时间')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',5,'TZSJ','varchar',255,0,'T','','停止时间')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',6,'SYYY','varchar',255,0,'T','','使用原因')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',7,'YZQK','varchar',255,0,'T','','运转情况')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',8,'CZR','varchar',255,0,'T','','操作人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',9,'CZY','varchar',255,0,'T','','操作员')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',10,'BZ','varchar',255,0,'T','','备注')
[DB]
create table GSP_SBSYJL(ID integer generated by default as identity not null,SBID integer null,JLRQ timestamp(0) null,KSSJ varchar(255) null,TZSJ varchar(255) null,SYYY varchar(255) null,YZQK varchar(255) null,CZR varchar(255) null,CZY varchar(255) null,BZ varchar(255) null,constraint GSP_SBSYJL_INDEX primary key(ID)) with (fillfactor=100)
create table GSP_SBSYJL(ID integer,SBID integer null,JLRQ datetime null,KSSJ varchar(255) null,TZSJ varchar(255) null,SYYY varchar(255) null,YZQK varchar(255) null,CZR varchar(255) null,CZY varchar(255) null,BZ varchar(255) null,constraint GSP_SBSYJL_INDEX primary key(ID))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00155','GSP_SBSYJL','设备使用记录','5','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',1,'ID','identity',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',2,'SBID','int',0,0,'T','','设备标识')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',3,'JLRQ','datetime',0,0,'T','','记录日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',4,'KSSJ','varchar',255,0,'T','','开始时间')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',5,'TZSJ','varchar',255,0,'T','','停止时间')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',6,'SYYY','varchar',255,0,'T','','使用原因')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',7,'YZQK','varchar',255,0,'T','','运转情况')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',8,'CZR','varchar',255,0,'T','','操作人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',9,'CZY','varchar',255,0,'T','','操作员')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBSYJL',10,'BZ','varchar',255,0,'T','','备注')
// 设备检修维护记录 GSP_SBJXWHJL
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00156','GSP_SBJXWHJL','设备检修维护记录','5','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',1,'ID','identity',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',2,'SBID','int',0,0,'T','','设备标识')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',3,'WXRQ','datetime',0,0,'T','','维修日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',4,'WXYY','varchar',255,0,'T','','维修原因')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',5,'WXNR','varchar',255,0,'T','','维修内容')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',6,'WXJG','varchar',255,0,'T','','维修结果')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',7,'WXR','varchar',255,0,'T','','维修人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',8,'FCR','varchar',255,0,'T','','复查人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',9,'CZY','varchar',255,0,'T','','操作员')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',10,'BZ','varchar',255,0,'T','','备注')
[DB]
create table GSP_SBJXWHJL(ID integer generated by default as identity not null,SBID integer null,WXRQ timestamp(0) null,WXYY varchar(255) null,WXNR varchar(255) null,WXJG varchar(255) null,WXR varchar(255) null,FCR varchar(255) null,CZY varchar(255) null,BZ varchar(255) null,constraint GSP_SBJXWHJL_INDEX primary key(ID)) with (fillfactor=100)
create table GSP_SBJXWHJL(ID integer,SBID integer null,WXRQ datetime null,WXYY varchar(255) null,WXNR varchar(255) null,WXJG varchar(255) null,WXR varchar(255) null,FCR varchar(255) null,CZY varchar(255) null,BZ varchar(255) null,constraint GSP_SBJXWHJL_INDEX primary key(ID))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00156','GSP_SBJXWHJL','设备检修维护记录','5','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',1,'ID','identity',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',2,'SBID','int',0,0,'T','','设备标识')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',3,'WXRQ','datetime',0,0,'T','','维修日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',4,'WXYY','varchar',255,0,'T','','维修原因')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',5,'WXNR','varchar',255,0,'T','','维修内容')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',6,'WXJG','varchar',255,0,'T','','维修结果')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',7,'WXR','varchar',255,0,'T','','维修人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',8,'FCR','varchar',255,0,'T','','复查人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',9,'CZY','varchar',255,0,'T','','操作员')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_SBJXWHJL',10,'BZ','varchar',255,0,'T','','备注')
// 计量器具表 GSP_JLQJ
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00157','GSP_JLQJ','计量器具表','5','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',1,'ID','identity',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',2,'BMBM','varchar',255,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',3,'BMMC','varchar',255,0,'T','','部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',4,'QJBH','varchar',255,0,'T','','器具编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',5,'QJMC','varchar',255,0,'T','','器具名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',6,'XHGG','varchar',255,0,'T','','型号规格')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',7,'SCCJ','varchar',255,0,'T','','生产厂家')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',8,'CLFW','varchar',255,0,'T','','测量范围')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',9,'FDZ','varchar',255,0,'T','','分度值')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',10,'ZQDDJ','varchar',255,0,'T','','准确度等级')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',11,'JDZQ','varchar',255,0,'T','','检定周期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',12,'JDDW','varchar',255,0,'T','','检定单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',13,'CZY','varchar',255,0,'T','','操作员')
[DB]
create table GSP_JLQJ(ID integer generated by default as identity not null,BMBM varchar(255) null,BMMC varchar(255) null,QJBH varchar(255) null,QJMC varchar(255) null,XHGG varchar(255) null,SCCJ varchar(255) null,CLFW varchar(255) null,FDZ varchar(255) null,ZQDDJ varchar(255) null,JDZQ varchar(255) null,JDDW varchar(255) null,CZY varchar(255) null,constraint GSP_JLQJ_INDEX primary key(ID)) with (fillfactor=100)
create table GSP_JLQJ(ID integer,BMBM varchar(255) null,BMMC varchar(255) null,QJBH varchar(255) null,QJMC varchar(255) null,XHGG varchar(255) null,SCCJ varchar(255) null,CLFW varchar(255) null,FDZ varchar(255) null,ZQDDJ varchar(255) null,JDZQ varchar(255) null,JDDW varchar(255) null,CZY varchar(255) null,constraint GSP_JLQJ_INDEX primary key(ID))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00157','GSP_JLQJ','计量器具表','5','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',1,'ID','identity',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',2,'BMBM','varchar',255,0,'T','','部门编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',3,'BMMC','varchar',255,0,'T','','部门')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',4,'QJBH','varchar',255,0,'T','','器具编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',5,'QJMC','varchar',255,0,'T','','器具名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',6,'XHGG','varchar',255,0,'T','','型号规格')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',7,'SCCJ','varchar',255,0,'T','','生产厂家')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',8,'CLFW','varchar',255,0,'T','','测量范围')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',9,'FDZ','varchar',255,0,'T','','分度值')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',10,'ZQDDJ','varchar',255,0,'T','','准确度等级')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',11,'JDZQ','varchar',255,0,'T','','检定周期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',12,'JDDW','varchar',255,0,'T','','检定单位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJ',13,'CZY','varchar',255,0,'T','','操作员')
// 计量器具检定记录 GSP_JLQJJDJL
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00158','GSP_JLQJJDJL','计量器具检定记录','5','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',1,'ID','identity',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',2,'QJID','int',0,0,'T','','器具标识')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',3,'YSJLH','varchar',255,0,'T','','原始记录编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',4,'JDRQ','datetime',0,0,'T','','检定日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',5,'JXJJ','varchar',255,0,'T','','检修简介')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',6,'JXJL','varchar',255,0,'T','','检修结论')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',7,'JYY','varchar',255,0,'T','','检验员')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',8,'CZY','varchar',255,0,'T','','操作员')
[DB]
create table GSP_JLQJJDJL(ID integer generated by default as identity not null,QJID integer null,YSJLH varchar(255) null,JDRQ timestamp(0) null,JXJJ varchar(255) null,JXJL varchar(255) null,JYY varchar(255) null,CZY varchar(255) null,constraint GSP_JLQJJDJL_INDEX primary key(ID)) with (fillfactor=100)
create table GSP_JLQJJDJL(ID integer,QJID integer null,YSJLH varchar(255) null,JDRQ datetime null,JXJJ varchar(255) null,JXJL varchar(255) null,JYY varchar(255) null,CZY varchar(255) null,constraint GSP_JLQJJDJL_INDEX primary key(ID))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00158','GSP_JLQJJDJL','计量器具检定记录','5','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',1,'ID','identity',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',2,'QJID','int',0,0,'T','','器具标识')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',3,'YSJLH','varchar',255,0,'T','','原始记录编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',4,'JDRQ','datetime',0,0,'T','','检定日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',5,'JXJJ','varchar',255,0,'T','','检修简介')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',6,'JXJL','varchar',255,0,'T','','检修结论')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',7,'JYY','varchar',255,0,'T','','检验员')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_JLQJJDJL',8,'CZY','varchar',255,0,'T','','操作员')
// 器械条码规则设置 SP_TMGZ
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00033','SP_TMGZ','器械条码规则设置','1','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',1,'BM','varchar',30,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',2,'SM','varchar',255,0,'T','','说明')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',3,'CD','int',0,0,'T','','长度')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',4,'CPDM1','int',0,0,'T','','产品代码起始位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',5,'CPDM2','int',0,0,'T','','产品代码截止位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',6,'SCRQ1','int',0,0,'T','','生产日期起始位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',7,'SCRQ2','int',0,0,'T','','生产日期截止位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',8,'YXQZ1','int',0,0,'T','','有效期至起始位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',9,'YXQZ2','int',0,0,'T','','有效期至截止位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',10,'SCPH1','int',0,0,'T','','生产批号起始位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',11,'SCPH2','int',0,0,'T','','生产批号截止位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',12,'PSID1','int',0,0,'T','','序列号起始位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',13,'PSID2','int',0,0,'T','','序列号截止位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',14,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
[DB]
create table SP_TMGZ(BM varchar(30) not null,SM varchar(255) null,CD integer null,CPDM1 integer null,CPDM2 integer null,SCRQ1 integer null,SCRQ2 integer null,YXQZ1 integer null,YXQZ2 integer null,SCPH1 integer null,SCPH2 integer null,PSID1 integer null,PSID2 integer null,QY_FLAG varchar(1) default 'T',constraint SP_TMGZ_INDEX primary key(BM))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00033','SP_TMGZ','器械条码规则设置','1','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',1,'BM','varchar',30,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',2,'SM','varchar',255,0,'T','','说明')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',3,'CD','int',0,0,'T','','长度')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',4,'CPDM1','int',0,0,'T','','产品代码起始位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',5,'CPDM2','int',0,0,'T','','产品代码截止位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',6,'SCRQ1','int',0,0,'T','','生产日期起始位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',7,'SCRQ2','int',0,0,'T','','生产日期截止位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',8,'YXQZ1','int',0,0,'T','','有效期至起始位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',9,'YXQZ2','int',0,0,'T','','有效期至截止位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',10,'SCPH1','int',0,0,'T','','生产批号起始位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',11,'SCPH2','int',0,0,'T','','生产批号截止位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',12,'PSID1','int',0,0,'T','','序列号起始位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',13,'PSID2','int',0,0,'T','','序列号截止位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMGZ',14,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
// 器械价格信息 SP_Price
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00028','SP_Price','器械价格信息','1','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',1,'DWBM','varchar',30,0,'F','','单位编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',2,'SPBM','varchar',30,0,'F','','器械编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',3,'SPMC','varchar',100,0,'T','','器械名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',4,'XHGG','varchar',200,0,'T','','规格型号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',5,'CLMC','varchar',100,0,'T','','材料名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',6,'SCCJ','varchar',200,0,'T','','生产企业')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',7,'JLDW','varchar',10,0,'T','','单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',8,'Price','numeric',18,4,'T','','协议价')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',9,'AddDate','datetime',0,0,'T','','新增日期')
[DB]
create table SP_Price(DWBM varchar(30) not null,SPBM varchar(30) not null,SPMC varchar(100) null,XHGG varchar(200) null,CLMC varchar(100) null,SCCJ varchar(200) null,JLDW varchar(10) null,Price numeric(18,4) null,AddDate timestamp(0) null,constraint SP_Price_INDEX primary key(DWBM,SPBM)) with (fillfactor=100)
create table SP_Price(DWBM varchar(30) not null,SPBM varchar(30) not null,SPMC varchar(100) null,XHGG varchar(200) null,CLMC varchar(100) null,SCCJ varchar(200) null,JLDW varchar(10) null,Price numeric(18,4) null,AddDate datetime null,constraint SP_Price_INDEX primary key(DWBM,SPBM))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00028','SP_Price','器械价格信息','1','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',1,'DWBM','varchar',30,0,'F','','单位编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',2,'SPBM','varchar',30,0,'F','','器械编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',3,'SPMC','varchar',100,0,'T','','器械名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',4,'XHGG','varchar',200,0,'T','','规格型号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',5,'CLMC','varchar',100,0,'T','','材料名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',6,'SCCJ','varchar',200,0,'T','','生产企业')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',7,'JLDW','varchar',10,0,'T','','单位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',8,'Price','numeric',18,4,'T','','协议价')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_Price',9,'AddDate','datetime',0,0,'T','','新增日期')
// 器械质量事故调查处理报告记录 GSP_QXZLSGDCCLBGJL
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00141','GSP_QXZLSGDCCLBGJL','器械质量事故调查处理报告记录','5','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',1,'ID','identity',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',2,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',3,'BMMC','varchar',100,0,'T','','部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',4,'SPBM','varchar',255,0,'T','','器械编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',5,'SPMC','varchar',255,0,'T','','器械名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',6,'XHGG','varchar',255,0,'T','','规格型号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',7,'CLMC','varchar',255,0,'T','','材料名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',8,'ZCZH','varchar',255,0,'T','','注册证号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',9,'SCCJ','varchar',255,0,'T','','生产企业')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',10,'SCPH','varchar',255,0,'T','','生产批号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',11,'SCRQ','varchar',255,0,'T','','生产日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',12,'TSDW','varchar',255,0,'T','','使用(投诉)单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',13,'TSDWLXRDH','varchar',255,0,'T','','联系人及电话')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',14,'GHF','varchar',255,0,'T','','供货方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',15,'GHFLXRDH','varchar',255,0,'T','','供货联系人及电话')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',16,'ZLSGMS','varchar',255,0,'T','','质量事故描述')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',17,'BGR','varchar',255,0,'T','','报告人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',18,'BGRQ','datetime',0,0,'T','','报告日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',19,'SGYY','varchar',255,0,'T','','事件原因')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',20,'DCBM','varchar',255,0,'T','','调查部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',21,'DCRQ','datetime',0,0,'T','','调查日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',22,'ZGCS','varchar',255,0,'T','','整改措施')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',23,'ZGBM','varchar',255,0,'T','','整改部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',24,'ZGRQ','datetime',0,0,'T','','整改日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',25,'PZYJ','varchar',255,0,'T','','批准意见')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',26,'PZR','varchar',255,0,'T','','批准人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',27,'PZRQ','datetime',0,0,'T','','批准日期')
[DB]
create table GSP_QXZLSGDCCLBGJL(ID integer generated by default as identity not null,BMBM varchar(30) null,BMMC varchar(100) null,SPBM varchar(255) null,SPMC varchar(255) null,XHGG varchar(255) null,CLMC varchar(255) null,ZCZH varchar(255) null,SCCJ varchar(255) null,SCPH varchar(255) null,SCRQ varchar(255) null,TSDW varchar(255) null,TSDWLXRDH varchar(255) null,GHF varchar(255) null,GHFLXRDH varchar(255) null,ZLSGMS varchar(255) null,BGR varchar(255) null,BGRQ timestamp(0) null,SGYY varchar(255) null,DCBM varchar(255) null,DCRQ timestamp(0) null,ZGCS varchar(255) null,ZGBM varchar(255) null,ZGRQ timestamp(0) null,PZYJ varchar(255) null,PZR varchar(255) null,PZRQ timestamp(0) null,constraint GSP_QXZLSGDCCLBGJL_INDEX primary key(ID)) with (fillfactor=100)
create table GSP_QXZLSGDCCLBGJL(ID integer,BMBM varchar(30) null,BMMC varchar(100) null,SPBM varchar(255) null,SPMC varchar(255) null,XHGG varchar(255) null,CLMC varchar(255) null,ZCZH varchar(255) null,SCCJ varchar(255) null,SCPH varchar(255) null,SCRQ varchar(255) null,TSDW varchar(255) null,TSDWLXRDH varchar(255) null,GHF varchar(255) null,GHFLXRDH varchar(255) null,ZLSGMS varchar(255) null,BGR varchar(255) null,BGRQ datetime null,SGYY varchar(255) null,DCBM varchar(255) null,DCRQ datetime null,ZGCS varchar(255) null,ZGBM varchar(255) null,ZGRQ datetime null,PZYJ varchar(255) null,PZR varchar(255) null,PZRQ datetime null,constraint GSP_QXZLSGDCCLBGJL_INDEX primary key(ID))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00141','GSP_QXZLSGDCCLBGJL','器械质量事故调查处理报告记录','5','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',1,'ID','identity',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',2,'BMBM','varchar',30,0,'T','','部门编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',3,'BMMC','varchar',100,0,'T','','部门')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',4,'SPBM','varchar',255,0,'T','','器械编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',5,'SPMC','varchar',255,0,'T','','器械名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',6,'XHGG','varchar',255,0,'T','','规格型号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',7,'CLMC','varchar',255,0,'T','','材料名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',8,'ZCZH','varchar',255,0,'T','','注册证号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',9,'SCCJ','varchar',255,0,'T','','生产企业')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',10,'SCPH','varchar',255,0,'T','','生产批号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',11,'SCRQ','varchar',255,0,'T','','生产日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',12,'TSDW','varchar',255,0,'T','','使用(投诉)单位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',13,'TSDWLXRDH','varchar',255,0,'T','','联系人及电话')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',14,'GHF','varchar',255,0,'T','','供货方')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',15,'GHFLXRDH','varchar',255,0,'T','','供货联系人及电话')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',16,'ZLSGMS','varchar',255,0,'T','','质量事故描述')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',17,'BGR','varchar',255,0,'T','','报告人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',18,'BGRQ','datetime',0,0,'T','','报告日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',19,'SGYY','varchar',255,0,'T','','事件原因')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',20,'DCBM','varchar',255,0,'T','','调查部门')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',21,'DCRQ','datetime',0,0,'T','','调查日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',22,'ZGCS','varchar',255,0,'T','','整改措施')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',23,'ZGBM','varchar',255,0,'T','','整改部门')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',24,'ZGRQ','datetime',0,0,'T','','整改日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',25,'PZYJ','varchar',255,0,'T','','批准意见')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',26,'PZR','varchar',255,0,'T','','批准人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_QXZLSGDCCLBGJL',27,'PZRQ','datetime',0,0,'T','','批准日期')
// 部门取自原来的仓库
insert into BM_BM(BM,MC,DZ,DH,LXR,LX,FL,CC,QY_FLAG) select BM,MC,DZ,DH,LXR,'自营','*',0,'T' from BM_CK where not exists(select 1 from BM_BM)
//
// 部门
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_CK',7,'BMBM','varchar',30,0,'T','','所属部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_CK',10,'BMMC','varchar',100,0,'T','','部门名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_CK',6,'CCTJ','varchar',30,0,'T','','存储条件')
[DB]
alter table only BM_CK add BMBM varchar(30) null
alter table BM_CK add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_CK',7,'BMBM','varchar',30,0,'T','','所属部门')
alter table only BM_CK add BMMC varchar(100) null
alter table BM_CK add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_CK',10,'BMMC','varchar',100,0,'T','','部门名称')
alter table only BM_CK add CCTJ varchar(30) null
alter table BM_CK add CCTJ varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_CK',6,'CCTJ','varchar',30,0,'T','','存储条件')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_YG',20,'BMBM','varchar',30,0,'T','','所属部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_YG',26,'BMMC','varchar',100,0,'T','','部门名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_YG',24,'QX_BM','text',0,0,'T','','部门权限')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_YG',2,'ID','varchar',30,0,'T','','标识')
[DB]
alter table only BM_YG add BMBM varchar(30) null
alter table BM_YG add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_YG',20,'BMBM','varchar',30,0,'T','','所属部门')
alter table only BM_YG add BMMC varchar(100) null
alter table BM_YG add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_YG',26,'BMMC','varchar',100,0,'T','','部门名称')
alter table only BM_YG add QX_BM text null
alter table BM_YG add QX_BM text null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_YG',24,'QX_BM','text',0,0,'T','','部门权限')
alter table only BM_YG add ID varchar(30) null
alter table BM_YG add ID varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_YG',2,'ID','varchar',30,0,'T','','标识')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_QXZ',6,'QX_BM','text',0,0,'T','','部门权限')
[DB]
alter table only BM_QXZ add QX_BM text null
alter table BM_QXZ add QX_BM text null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_QXZ',6,'QX_BM','text',0,0,'T','','部门权限')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',12,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',13,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only DHD_ZB add BMBM varchar(30) null
alter table DHD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',12,'BMBM','varchar',30,0,'T','','部门编码')
alter table only DHD_ZB add BMMC varchar(100) null
alter table DHD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',13,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SHD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SHD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only SHD_ZB add BMBM varchar(30) null
alter table SHD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SHD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
alter table only SHD_ZB add BMMC varchar(100) null
alter table SHD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SHD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only YSD_ZB add BMBM varchar(30) null
alter table YSD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
alter table only YSD_ZB add BMMC varchar(100) null
alter table YSD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FKD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FKD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only FKD_ZB add BMBM varchar(30) null
alter table FKD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FKD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
alter table only FKD_ZB add BMMC varchar(100) null
alter table FKD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FKD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SKD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SKD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only SKD_ZB add BMBM varchar(30) null
alter table SKD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SKD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
alter table only SKD_ZB add BMMC varchar(100) null
alter table SKD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SKD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('HXD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('HXD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only HXD_ZB add BMBM varchar(30) null
alter table HXD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('HXD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
alter table only HXD_ZB add BMMC varchar(100) null
alter table HXD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('HXD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZCD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZCD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only ZCD_ZB add BMBM varchar(30) null
alter table ZCD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZCD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
alter table only ZCD_ZB add BMMC varchar(100) null
alter table ZCD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZCD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SRD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SRD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only SRD_ZB add BMBM varchar(30) null
alter table SRD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SRD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
alter table only SRD_ZB add BMMC varchar(100) null
alter table SRD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SRD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZZD_ZB',15,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZZD_ZB',16,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only ZZD_ZB add BMBM varchar(30) null
alter table ZZD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZZD_ZB',15,'BMBM','varchar',30,0,'T','','部门编码')
alter table only ZZD_ZB add BMMC varchar(100) null
alter table ZZD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZZD_ZB',16,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FSD_ZB',3,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FSD_ZB',4,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only FSD_ZB add BMBM varchar(30) null
alter table FSD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FSD_ZB',3,'BMBM','varchar',30,0,'T','','部门编码')
alter table only FSD_ZB add BMMC varchar(100) null
alter table FSD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FSD_ZB',4,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TXD_ZB',3,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TXD_ZB',4,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only TXD_ZB add BMBM varchar(30) null
alter table TXD_ZB add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TXD_ZB',3,'BMBM','varchar',30,0,'T','','部门编码')
alter table only TXD_ZB add BMMC varchar(100) null
alter table TXD_ZB add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TXD_ZB',4,'BMMC','varchar',100,0,'T','','部门名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCWLD_MX',13,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCWLD_MX',14,'BMMC','varchar',100,0,'T','','部门名称')
[DB]
alter table only QCWLD_MX add BMBM varchar(30) null
alter table QCWLD_MX add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCWLD_MX',13,'BMBM','varchar',30,0,'T','','部门编码')
alter table only QCWLD_MX add BMMC varchar(100) null
alter table QCWLD_MX add BMMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCWLD_MX',14,'BMMC','varchar',100,0,'T','','部门名称')
// 材质
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only RKD_MX add CLMC varchar(100) null
alter table RKD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only THD_MX add CLMC varchar(100) null
alter table THD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only XSD_MX add CLMC varchar(100) null
alter table XSD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only XTD_MX add CLMC varchar(100) null
alter table XTD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only DHD_MX add CLMC varchar(100) null
alter table DHD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only XDD_MX add CLMC varchar(100) null
alter table XDD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SHD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only SHD_MX add CLMC varchar(100) null
alter table SHD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SHD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only YSD_MX add CLMC varchar(100) null
alter table YSD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BHD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only BHD_MX add CLMC varchar(100) null
alter table BHD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BHD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SFD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only SFD_MX add CLMC varchar(100) null
alter table SFD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SFD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BSD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only BSD_MX add CLMC varchar(100) null
alter table BSD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BSD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('LLD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only LLD_MX add CLMC varchar(100) null
alter table LLD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('LLD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BYD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only BYD_MX add CLMC varchar(100) null
alter table BYD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BYD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('PDD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only PDD_MX add CLMC varchar(100) null
alter table PDD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('PDD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TZD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only TZD_MX add CLMC varchar(100) null
alter table TZD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TZD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_ZB',17,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only CLD_ZB add CLMC varchar(100) null
alter table CLD_ZB add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_ZB',17,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only CLD_MX add CLMC varchar(100) null
alter table CLD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_ZB',18,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only ASS_ZB add CLMC varchar(100) null
alter table ASS_ZB add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_ZB',18,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only ASS_MX add CLMC varchar(100) null
alter table ASS_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only DBD_MX add CLMC varchar(100) null
alter table DBD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TJD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only TJD_MX add CLMC varchar(100) null
alter table TJD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TJD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only QCKCD_MX add CLMC varchar(100) null
alter table QCKCD_MX add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',6,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_ASS',5,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only SP_ASS add CLMC varchar(100) null
alter table SP_ASS add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_ASS',5,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_SPLIT',5,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only SP_SPLIT add CLMC varchar(100) null
alter table SP_SPLIT add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_SPLIT',5,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMDY',7,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only SP_TMDY add CLMC varchar(100) null
alter table SP_TMDY add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_TMDY',7,'CLMC','varchar',100,0,'T','','材料名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_JQDY',6,'CLMC','varchar',100,0,'T','','材料名称')
[DB]
alter table only SP_JQDY add CLMC varchar(100) null
alter table SP_JQDY add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SP_JQDY',6,'CLMC','varchar',100,0,'T','','材料名称')
// 调拨的收货与验收
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',27,'QRR','varchar',10,0,'T','','收货人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',26,'QR','varchar',1,0,'T','default ''F''','已收货')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',30,'YSR','varchar',10,0,'T','','验收人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',29,'YS','varchar',1,0,'T','default ''F''','已验收')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',28,'QRRQ','datetime',0,0,'T','','收货日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',31,'YSRQ','datetime',0,0,'T','','验收日期')
[DB]
alter table only DBD_ZB add QRR varchar(10) null
alter table DBD_ZB add QRR varchar(10) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',27,'QRR','varchar',10,0,'T','','收货人')
alter table only DBD_ZB add QR varchar(1) default 'F'
alter table DBD_ZB add QR varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',26,'QR','varchar',1,0,'T','default ''F''','已收货')
alter table only DBD_ZB add YSR varchar(10) null
alter table DBD_ZB add YSR varchar(10) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',30,'YSR','varchar',10,0,'T','','验收人')
alter table only DBD_ZB add YS varchar(1) default 'F'
alter table DBD_ZB add YS varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',29,'YS','varchar',1,0,'T','default ''F''','已验收')
alter table only DBD_ZB add QRRQ timestamp(0) null
alter table DBD_ZB add QRRQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',28,'QRRQ','datetime',0,0,'T','','收货日期')
alter table only DBD_ZB add YSRQ timestamp(0) null
alter table DBD_ZB add YSRQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',31,'YSRQ','datetime',0,0,'T','','验收日期')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',21,'QR_DBD','varchar',1,0,'T','default ''F''','调拨单需走收货和验收流程')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',31,'LIMIT_GW','varchar',1,0,'T','default ''F''','根据员工岗位限制其在业务单据中是否显示')
[DB]
alter table only GG_XTBL add QR_DBD varchar(1) default 'F'
alter table GG_XTBL add QR_DBD varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',21,'QR_DBD','varchar',1,0,'T','default ''F''','调拨单需走收货和验收流程')
alter table only GG_XTBL add LIMIT_GW varchar(1) default 'F'
alter table GG_XTBL add LIMIT_GW varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',31,'LIMIT_GW','varchar',1,0,'T','default ''F''','根据员工岗位限制其在业务单据中是否显示')
// 收银与找零、库存与供货商、货位、抽样合格证
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_JS',11,'SK','numeric',18,4,'T','','收款')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_JS',12,'ZL','numeric',18,4,'T','','找零')
[DB]
alter table only XSD_JS add SK numeric(18,4) null
alter table XSD_JS add SK numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_JS',11,'SK','numeric',18,4,'T','','收款')
alter table only XSD_JS add ZL numeric(18,4) null
alter table XSD_JS add ZL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_JS',12,'ZL','numeric',18,4,'T','','找零')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',37,'KCSL','numeric',18,4,'T','','库存数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',51,'GHSBM','varchar',30,0,'T','','供货商编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',52,'GHSMC','varchar',100,0,'T','','供货商名称')
[DB]
alter table only XSD_MX add KCSL numeric(18,4) null
alter table XSD_MX add KCSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',37,'KCSL','numeric',18,4,'T','','库存数量')
alter table only XSD_MX add GHSBM varchar(30) null
alter table XSD_MX add GHSBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',51,'GHSBM','varchar',30,0,'T','','供货商编码')
alter table only XSD_MX add GHSMC varchar(100) null
alter table XSD_MX add GHSMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',52,'GHSMC','varchar',100,0,'T','','供货商名称')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',37,'HWBH','varchar',50,0,'T','','货位编号')
[DB]
alter table only RKD_MX add HWBH varchar(50) null
alter table RKD_MX add HWBH varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',37,'HWBH','varchar',50,0,'T','','货位编号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_MX',45,'CY_HGZ','varchar',10,0,'T','','合格证')
[DB]
alter table only YSD_MX add CY_HGZ varchar(10) null
alter table YSD_MX add CY_HGZ varchar(10) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_MX',45,'CY_HGZ','varchar',10,0,'T','','合格证')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_WLDW',25,'LLBM','varchar',30,0,'T','','联络部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_WLDW',32,'OpenId','varchar',100,0,'T','','微信OpenId')
[DB]
alter table only BM_WLDW add LLBM varchar(30) null
alter table BM_WLDW add LLBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_WLDW',25,'LLBM','varchar',30,0,'T','','联络部门')
alter table only BM_WLDW add OpenId varchar(100) null
alter table BM_WLDW add OpenId varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_WLDW',32,'OpenId','varchar',100,0,'T','','微信OpenId')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',47,'GLFL','varchar',10,0,'T','','管理分类')
[DB]
alter table only BM_SP add GLFL varchar(10) null
alter table BM_SP add GLFL varchar(10) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',47,'GLFL','varchar',10,0,'T','','管理分类')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_FirstEnterprise',15,'ZD16','varchar',50,0,'T','','业务员姓名')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_FirstEnterprise',16,'ZD17','varchar',50,0,'T','','联系电话')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_FirstEnterprise',17,'ZD18','varchar',50,0,'T','','身份证号(业务员)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_FirstEnterprise',18,'ZD19','varchar',50,0,'T','','上岗证号')
[DB]
alter table only GSP_FirstEnterprise add ZD16 varchar(50) null
alter table GSP_FirstEnterprise add ZD16 varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_FirstEnterprise',15,'ZD16','varchar',50,0,'T','','业务员姓名')
alter table only GSP_FirstEnterprise add ZD17 varchar(50) null
alter table GSP_FirstEnterprise add ZD17 varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_FirstEnterprise',16,'ZD17','varchar',50,0,'T','','联系电话')
alter table only GSP_FirstEnterprise add ZD18 varchar(50) null
alter table GSP_FirstEnterprise add ZD18 varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_FirstEnterprise',17,'ZD18','varchar',50,0,'T','','身份证号(业务员)')
alter table only GSP_FirstEnterprise add ZD19 varchar(50) null
alter table GSP_FirstEnterprise add ZD19 varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GSP_FirstEnterprise',18,'ZD19','varchar',50,0,'T','','上岗证号')
//
// 设备、计量器具与质量事故的 GSP 报表打印格式
insert into GSP_BB(ID,ShortName,FullName,FileName,Preview) select 412,'QXZLSGDCCLBGJL','器械质量事故调查处理报告记录','器械质量事故调查处理报告记录1.frf','T' where not exists(select 1 from GSP_BB where ID=412)
insert into GSP_BB(ID,ShortName,FullName,FileName,Preview) select 831,'SBTZ','设备台账','设备台账1.frf','T' where not exists(select 1 from GSP_BB where ID=831)
insert into GSP_BB(ID,ShortName,FullName,FileName,Preview) select 832,'SBSYJL','设备使用记录','设备使用记录1.frf','T' where not exists(select 1 from GSP_BB where ID=832)
insert into GSP_BB(ID,ShortName,FullName,FileName,Preview) select 833,'SBJXWHJL','设备检修维护记录','设备检修维护记录1.frf','T' where not exists(select 1 from GSP_BB where ID=833)
insert into GSP_BB(ID,ShortName,FullName,FileName,Preview) select 835,'JLQJTZ','计量器具台账','计量器具台账1.frf','T' where not exists(select 1 from GSP_BB where ID=835)
insert into GSP_BB(ID,ShortName,FullName,FileName,Preview) select 836,'JLQJJDJL','计量器具检定记录','计量器具检定记录1.frf','T' where not exists(select 1 from GSP_BB where ID=836)
// 调入确认权与调入取消权
insert into GG_QX(BM,MC,ZJF) select '06','调入确认权','DRQR' where not exists(select 1 from GG_QX where ZJF='DRQR')
insert into GG_QX(BM,MC,ZJF) select '07','调入取消权','DRQX' where not exists(select 1 from GG_QX where ZJF='DRQX')
// 库存器械条码打印格式
insert into GG_PZ(ID,ShortName,FullName,FileName,Preview,IsPrint,IsVoucher,IsMake) select 80,'QXTM','库存器械条码打印','库存器械条码打印1.frf','T','T','F','F' where not exists(select 1 from GG_PZ where ShortName='QXTM')
// 调出与调入器械汇总表
insert into GG_BB(ID,ShortName,FullName,FileName,Preview) select 12,'KC106','调出器械汇总表','调出器械汇总表1.frf','T' where not exists(select 1 from GG_BB where ShortName='KC106')
insert into GG_BB(ID,ShortName,FullName,FileName,Preview) select 13,'KC108','调入器械汇总表','调入器械汇总表1.frf','T' where not exists(select 1 from GG_BB where ShortName='KC108')
// 单价的小数位范围
update GG_TB_XS set FW=',YJ,YJ_HS,DJ,DJ_HS,P1,P2,P3,P4,P5,PFJ,LSJ,HYJ,JJ,CBJJ,DJ_BASE,Price,' where XM='单价' and (FW is null or FW<>',YJ,YJ_HS,DJ,DJ_HS,P1,P2,P3,P4,P5,PFJ,LSJ,HYJ,JJ,CBJJ,DJ_BASE,Price,')
// 仓库的说法改为部门
update GG_KEY_HOT set ITEM='输入焦点定位：部门' where ITEM='输入焦点定位：仓库'
update GG_QX set MC='查看所有部门库存权' where MC='查看所有仓库库存权'
// 默认值
update GG_XTBL set QR_DBD='F' where QR_DBD is null or QR_DBD=''
update GG_XTBL set LIMIT_GW='F' where LIMIT_GW is null or LIMIT_GW=''
// 资产负债表定义 GG_ZCFZB：固定资产净值为固定资产原价减累计折旧
[DB]
update GG_ZCFZB set GS1='H24-H25' where GS1='H24+H25'
